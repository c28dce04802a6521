#include <ostream>

#include "base/file_io.h"
#include "cli/commands.h"
#include "map/array_map.h"

namespace velmora::cli {
namespace {

enum class MapFormat { Text, Csv, Json };

// The command's arguments: the folder and, optionally, the format.
struct MapArguments {
    std::filesystem::path folder;
    MapFormat format = MapFormat::Text;
};

std::optional<MapFormat> formatNamed(const std::string& name) {
    if (name == "text")
        return MapFormat::Text;
    if (name == "csv")
        return MapFormat::Csv;
    if (name == "json")
        return MapFormat::Json;
    return std::nullopt;
}

std::optional<MapArguments> mapArguments(const Arguments& arguments) {
    MapArguments parsed;
    bool hasFolder = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string format;
        if (argument == "--format" && i + 1 < arguments.size()) {
            format = arguments[++i];
        } else if (argument.starts_with("--format=")) {
            format = argument.substr(9);
        } else if (!argument.starts_with("-") && !hasFolder) {
            parsed.folder = argument;
            hasFolder = true;
            continue;
        } else {
            return std::nullopt;
        }
        const std::optional<MapFormat> named = formatNamed(format);
        if (!named)
            return std::nullopt;
        parsed.format = *named;
    }
    if (!hasFolder)
        return std::nullopt;
    return parsed;
}

bool folderExists(const std::filesystem::path& folder, std::ostream& err) {
    if (isExistingFolder(folder))
        return true;
    err << "Configuration folder \"" << displayName(folder) << "\" does not exist\n";
    return false;
}

// In the CSV, made for spreadsheets, only uses have a line: what the compilation
// refuses is told on standard error so that it is not lost without a word.
void tellProblems(const ArrayMap& map, std::ostream& err) {
    for (const ArrayMapSide* side : {&map.input, &map.output})
        for (const FileProblem& problem : side->problems)
            err << problem.message << '\n';
}

std::string assignedLine(const ArrayMapSide& side, const Assignment& assignment) {
    const MapFrame* frame = side.frame(assignment.frameRow);
    return "frame " + std::to_string(assignment.frameRow) + " (" + cobIdText(frame ? frame->cobId : "") +
           ") byte " + std::to_string(assignment.dataByte) + " -> " + arrayName(side.side) + " " +
           std::to_string(assignment.position);
}

}  // namespace

// Prints the map of both arrays. Problems of the map are its content, not a failure:
// `check` is the command that passes or fails a configuration.
int runMap(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::optional<MapArguments> parsed = mapArguments(arguments);
    if (!parsed) {
        err << "usage: velmora-cli map PROJECT_DIR [--format text|csv|json]\n";
        return 2;
    }
    if (!folderExists(parsed->folder, err))
        return 2;
    ArrayMap map;
    try {
        map = readArrayMap(ProjectFiles::in(parsed->folder));
    } catch (const FileError& error) {
        err << error.what() << '\n';
        return 1;
    }
    switch (parsed->format) {
        case MapFormat::Text:
            out << arrayMapText(map);
            break;
        case MapFormat::Csv:
            out << arrayMapCsv(map);
            tellProblems(map, err);
            break;
        case MapFormat::Json:
            out << arrayMapJson(map);
            break;
    }
    return 0;
}

// Assigns the unmapped data bytes of one array to its lowest free positions and prints
// what it assigned; refuses, writing nothing, when they do not fit or a stored value
// cannot be read.
int runAutomap(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    // The folder and one of the two options, in either order.
    std::optional<std::string> flag;
    std::optional<std::filesystem::path> folderArgument;
    for (const std::string& argument : arguments) {
        if ((argument == "--receive" || argument == "--send") && !flag)
            flag = argument;
        else if (!argument.starts_with("-") && !folderArgument)
            folderArgument = argument;
    }
    if (!flag || !folderArgument || arguments.size() != 2) {
        err << "usage: velmora-cli automap PROJECT_DIR --receive|--send\n";
        return 2;
    }
    const bool receive = *flag == "--receive";
    const std::filesystem::path folder = *folderArgument;
    if (!folderExists(folder, err))
        return 2;
    const ArraySide side = receive ? ArraySide::Input : ArraySide::Output;
    const ProjectFiles files = ProjectFiles::in(folder);
    try {
        const ArrayMapSide before = readArrayMapSide(side, files);
        const AutomapPlan plan = automap(before, files);
        if (!plan.canWrite()) {
            err << automapRefusal(before, plan) << '\n';
            return 1;
        }
        if (plan.assigned.empty())
            out << "Every data byte of the " << arrayName(side) << " array is mapped; nothing written\n";
        for (const Assignment& assignment : plan.assigned)
            out << assignedLine(before, assignment) << '\n';
        return 0;
    } catch (const FileError& error) {
        err << error.what() << '\n';
        return 1;
    }
}

}  // namespace velmora::cli
