// A frame-list file of any bytes: both readers return what they find without fault,
// the file's reader, which parses the text in place, gives the same frames and
// problems (or the same refusal) as the reader of a document loaded from a copy, the
// check never fails on its own, and a list saved by the dialog reads back as the same
// frames.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "support/english_texts.h"

namespace {

template <class Frame>
std::string savedText(void (*build)(pugi::xml_document&, const std::vector<Frame>&),
                      const std::vector<Frame>& frames) {
    pugi::xml_document document;
    build(document, frames);
    return velmora::xmlToString(document);
}

// What the dialog does with a list: shows it as rows, checks it, saves it; the saved
// file must give the same frames again.
template <class Frame>
void showCheckSave(const std::vector<Frame>& frames,
                   std::vector<Frame> (*framesOfRows)(const velmora::FrameRows&),
                   void (*build)(pugi::xml_document&, const std::vector<Frame>&),
                   std::vector<Frame> (*read)(const pugi::xml_document&)) {
    velmora::FrameRows rows;
    for (const Frame& frame : frames)
        rows.push_back(velmora::cellsOf(frame));
    const std::vector<Frame> shown = framesOfRows(rows);
    if (shown.size() > frames.size() || shown.size() > static_cast<std::size_t>(velmora::kMaxFrameRows))
        std::abort();
    const auto failures = velmora::frameListFailures(shown, velmora::testing::englishTexts());
    if (velmora::controllo_dati(shown, velmora::testing::englishTexts()).has_value() == failures.empty())
        std::abort();
    velmora::holdsDataBelowFrameRun(rows);

    std::string saved;
    try {
        saved = savedText(build, shown);
    } catch (const velmora::UnwritableXml&) {
        return;  // a text XML cannot carry is refused, not saved
    }
    pugi::xml_document reread;
    velmora::loadXmlText(reread, saved, "frames");
    if (read(reread) != shown)
        std::abort();
}

// A file in memory holding the input, named by its path under /proc: a regular file
// to the readers, and nothing left behind when a run is cut short.
class InputFile {
public:
    InputFile() : fd_(::memfd_create("frames", MFD_CLOEXEC)) {
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    void hold(const std::string& text) const {
        if (::ftruncate(fd_, 0) != 0 ||
            ::pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            std::abort();
    }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

template <class Frame>
bool same(const velmora::FrameListFile<Frame>& a, const velmora::FrameListFile<Frame>& b) {
    return a.frames == b.frames && a.problems == b.problems;
}

// The file's reader against the reader of a document loaded from a copy of the text.
template <class Frame>
void compareReaders(const std::string& text, const std::string& path,
                    velmora::FrameListFile<Frame> (*readFile)(const std::filesystem::path&),
                    velmora::FrameListFile<Frame> (*ofDocument)(const pugi::xml_document&,
                                                                const std::filesystem::path&)) {
    std::string fileRefusal;
    velmora::FrameListFile<Frame> fromFile;
    try {
        fromFile = readFile(path);
    } catch (const velmora::FileError& error) {
        fileRefusal = error.what();
    }
    pugi::xml_document document;
    try {
        velmora::loadXmlText(document, text, velmora::displayName(path));
    } catch (const velmora::FileError& error) {
        if (fileRefusal != error.what())
            std::abort();
        return;
    }
    if (!fileRefusal.empty() || !same(fromFile, ofDocument(document, path)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const InputFile file;
    file.hold(text);
    compareReaders(text, file.path(), velmora::readReceiveFramesAndProblems,
                   velmora::receiveFramesAndProblemsOfDocument);
    compareReaders(text, file.path(), velmora::readSendFramesAndProblems,
                   velmora::sendFramesAndProblemsOfDocument);

    pugi::xml_document document;
    try {
        velmora::loadXmlText(document, text, "frames");
    } catch (const velmora::FileError&) {
        return 0;
    }
    showCheckSave(velmora::receiveFramesOfDocument(document), velmora::receiveFramesOfRows,
                  velmora::buildReceiveFramesDocument, velmora::receiveFramesOfDocument);
    showCheckSave(velmora::sendFramesOfDocument(document), velmora::sendFramesOfRows,
                  velmora::buildSendFramesDocument, velmora::sendFramesOfDocument);
    return 0;
}
