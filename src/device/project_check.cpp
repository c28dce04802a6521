#include "device/project_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <set>
#include <tuple>
#include <utility>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "device/compiler.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ProblemList {
public:
    void add(const fs::path& file, std::size_t row, int byteNumber, std::string message) {
        problems_.push_back({file.filename().string(), row, byteNumber, std::move(message)});
    }
    void add(const FileProblem& problem) {
        add(problem.file, problem.row, problem.byteNumber, problem.message);
    }

    bool hasFileProblem(const fs::path& file) const {
        const std::string name = file.filename().string();
        return std::any_of(problems_.begin(), problems_.end(), [&](const ProjectProblem& problem) {
            return problem.file == name && problem.row == 0;
        });
    }

    // Sorted by place; a problem found twice at the same place is listed once.
    std::vector<ProjectProblem> sorted() && {
        const auto place = [](const ProjectProblem& problem) {
            return std::tie(problem.file, problem.row, problem.byteNumber);
        };
        std::stable_sort(
            problems_.begin(), problems_.end(),
            [&](const ProjectProblem& a, const ProjectProblem& b) { return place(a) < place(b); });
        std::vector<ProjectProblem> unique;
        std::size_t placeStart = 0;  // first problem in `unique` at the current place
        for (ProjectProblem& problem : problems_) {
            if (!unique.empty() && place(unique.back()) != place(problem))
                placeStart = unique.size();
            if (std::find(unique.begin() + static_cast<std::ptrdiff_t>(placeStart), unique.end(), problem) ==
                unique.end())
                unique.push_back(std::move(problem));
        }
        return unique;
    }

private:
    std::vector<ProjectProblem> problems_;
};

using FileSet = std::set<fs::path>;

// Files that exist but cannot be read or parsed: said once here rather than by every
// check that reads them, which then leave them alone.
FileSet unreadableFiles(const ProjectFiles& files, ProblemList& problems) {
    FileSet unreadable;
    for (const fs::path& file :
         {files.parGen, files.receiveFrames, files.receiveInfo, files.sendFrames, files.sendInfo}) {
        if (isMissingFile(file))
            continue;
        try {
            pugi::xml_document document;
            loadXmlFile(document, file);
        } catch (const FileError& error) {
            problems.add(file, 0, 0, error.what());
            unreadable.insert(file);
        }
    }
    return unreadable;
}

// The communication dialog's check, every failing value of it.
void checkParGen(const ProjectFiles& files, const TextTable& texts, const FileSet& unreadable,
                 ProblemList& problems) {
    if (unreadable.contains(files.parGen))
        return;
    for (std::string& failure : parGenFailures(loadParGenFile(files.parGen), texts))
        problems.add(files.parGen, 0, 0, std::move(failure));
}

// The frame dialog's check on the list as the dialog shows it (the file's frames as
// table rows, at most the table's 500, the list ending at the first empty Cob-ID),
// then what the file's reader found the compilation would refuse.
template <class Frame>
void checkFrameList(const fs::path& file, FrameListFile<Frame> (*read)(const fs::path&),
                    std::vector<Frame> (*framesOfRows)(const FrameRows&), const TextTable& texts,
                    const FileSet& unreadable, ProblemList& problems) {
    if (unreadable.contains(file))
        return;
    FrameListFile<Frame> list;
    try {
        list = read(file);
    } catch (const FileError& error) {
        problems.add(file, 0, 0, error.what());
        return;
    }
    const std::vector<Frame>& frames = list.frames;
    if (frames.size() > static_cast<std::size_t>(kMaxFrameRows))
        problems.add(file, 0, 0, tooManyFramesNote(file, frames.size()));
    FrameRows rows;
    for (std::size_t i = 0; i < frames.size() && i < static_cast<std::size_t>(kMaxFrameRows); ++i)
        rows.push_back(cellsOf(frames[i]));
    for (FrameCheckFailure& failure : frameListFailures(framesOfRows(rows), texts))
        problems.add(file, failure.row, 0, std::move(failure.message));
    for (const FileProblem& problem : list.problems)
        problems.add(problem);
}

// Each stored position as if the user had typed it into its edit: the dialog's own
// rule and message.
void checkPositions(const ByteMap& map, const ByteMapKind& kind, const fs::path& infoFile,
                    const TextTable& texts, ProblemList& problems) {
    for (std::size_t frame = 0; frame < map.Data_arr.size(); ++frame) {
        const TRecInfo& stored = map.Data_arr[frame];
        for (int k = 1; k <= stored.byteCount(); ++k) {
            const std::uint16_t position = stored.PosB[k - 1];
            if (position == kNotMapped)
                continue;
            TRecInfo record = stored;
            if (auto refusal = editPosition(record, k, positionText(position), map.Num_Byte_Max, kind, texts))
                problems.add(infoFile, frame + 1, k, std::move(*refusal));
        }
    }
}

void checkByteMap(const ByteMapKind& kind, const ProjectFiles& project, const TextTable& texts,
                  ProblemList& problems) {
    const ByteMapFiles files = byteMapFiles(kind, project);
    // Unreadable files are already listed; they leave the map empty or at its defaults.
    const ByteMap map = loadByteMap(kind, files);
    checkPositions(map, kind, files.info, texts, problems);
    // The same problems as the window tells; those of files the frame lists' checks
    // read too are the same texts at the same places and are listed once.
    for (const FileProblem& problem : map.problems)
        problems.add(problem);
    if (!kind.checksDoubleUse)
        return;
    for (const DoubleUse& use : doubleUses(map))
        problems.add(files.info, use.frame + 1, use.byteNumber, doubleUseMessage(map, use, texts));
}

// The compilation stops at its first error. One that a file problem above already
// explains (an unreadable file, a list element missing) is not said again.
void checkCompilation(const ProjectFiles& files, const FileSet& unreadable, ProblemList& problems) {
    try {
        Compile_Project(files);
    } catch (const CompileError& error) {
        if (error.file().empty() || !problems.hasFileProblem(error.file()))
            problems.add(error.file(), error.row(), error.byteNumber(), error.what());
    } catch (const FileError& error) {
        if (unreadable.empty())
            problems.add({}, 0, 0, error.what());
    }
}

}  // namespace

std::vector<ProjectProblem> checkProject(const ProjectFiles& files, const TextTable& texts) {
    ProblemList problems;
    const FileSet unreadable = unreadableFiles(files, problems);
    checkParGen(files, texts, unreadable, problems);
    checkFrameList<ReceiveFrame>(files.receiveFrames, readReceiveFramesAndProblems, receiveFramesOfRows,
                                 texts, unreadable, problems);
    checkFrameList<SendFrame>(files.sendFrames, readSendFramesAndProblems, sendFramesOfRows, texts,
                              unreadable, problems);
    checkByteMap(kReceiveByteMap, files, texts, problems);
    checkByteMap(kSendByteMap, files, texts, problems);
    checkCompilation(files, unreadable, problems);
    return std::move(problems).sorted();
}

std::string problemLine(const ProjectProblem& problem) {
    std::string line = problem.file;
    if (problem.row > 0)
        line += ", row " + std::to_string(problem.row);
    if (problem.byteNumber > 0)
        line += ", byte " + std::to_string(problem.byteNumber);
    return line.empty() ? problem.message : line + ": " + problem.message;
}

}  // namespace velmora
