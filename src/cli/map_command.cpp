#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/file_io.h"
#include "cli/command_line.h"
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

struct AutomapArguments {
    std::filesystem::path folder;
    bool receive = false;  // else --send
};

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

// Prints the map of both arrays. Problems of the map are its content, not a failure:
// `check` is the command that passes or fails a configuration.
int runMap(const MapArguments& parsed, std::ostream& out, std::ostream& err) {
    if (!configurationFolderExists(parsed.folder, err))
        return 2;
    ArrayMap map;
    try {
        map = readArrayMap(ProjectFiles::in(parsed.folder));
    } catch (const FileError& error) {
        err << error.what() << '\n';
        return 1;
    }
    switch (parsed.format) {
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
int runAutomap(const AutomapArguments& arguments, std::ostream& out, std::ostream& err) {
    const bool receive = arguments.receive;
    const std::filesystem::path folder = arguments.folder;
    if (!configurationFolderExists(folder, err))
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

}  // namespace

void addMapCommand(CommandLine& commandLine) {
    auto arguments = std::make_shared<MapArguments>();
    CLI::App& command = commandLine.add(
        "map", "PROJECT_DIR [--format text|csv|json]",
        "print which CAN data byte uses each byte of the EtherNet/IP arrays",
        [arguments](std::ostream& out, std::ostream& err) { return runMap(*arguments, out, err); });
    command.add_option("PROJECT_DIR", arguments->folder, "the configuration folder")->required();
    const CLI::Validator format(
        [](const std::string& name) {
            return formatNamed(name) ? "" : "the format is text, csv or json, not \"" + name + "\"";
        },
        "text|csv|json");
    command
        .add_option_function<std::string>(
            "--format", [arguments](const std::string& name) { arguments->format = *formatNamed(name); },
            "text: a readable grid and the problem list (the default)\n"
            "csv: one line per use, separated by \";\", for spreadsheets\n"
            "json: one JSON document")
        ->check(format)
        ->option_text("text|csv|json");
}

void addAutomapCommand(CommandLine& commandLine) {
    auto arguments = std::make_shared<AutomapArguments>();
    CLI::App& command = commandLine.add(
        "automap", "PROJECT_DIR --receive|--send",
        "map the unmapped data bytes to the lowest free bytes of the input\n(--receive) or output (--send) "
        "array",
        [arguments](std::ostream& out, std::ostream& err) { return runAutomap(*arguments, out, err); });
    command.add_option("PROJECT_DIR", arguments->folder, "the configuration folder")->required();
    CLI::Option_group& side = exactlyOneOf(command, "side");
    side.add_flag("--receive", arguments->receive,
                  "the receive frames and the input array (Receive_Info.xml)");
    side.add_flag("--send")->description("the send frames and the output array (Send_Info.xml)");
}

}  // namespace velmora::cli
