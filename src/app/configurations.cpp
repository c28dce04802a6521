/*
 * Manages the configuration folders below the projects folder. It checks that a new name is valid
 * as a Windows folder name, lists and sorts the existing folders, finds a name ignoring case, and
 * creates or opens a folder as the workspace's active configuration. Every comparison goes through
 * comparableName. That function upper-cases UTF-8 letters when a C.UTF-8 locale exists and only
 * ASCII letters otherwise, so the duplicate check, sorting and searching all follow one case rule.
 * A successful create or open ends in activate, which sets the name, the folder and the file
 * paths.
 */
#include "app/configurations.h"

#include <algorithm>
#include <array>
#include <locale>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/project_folder.h"
#include "base/text_utils.h"
#include "base/utf8.h"
#include "language/text_numbers.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

// Characters a Windows folder name cannot hold, besides control characters.
constexpr std::string_view kRefusedCharacters = "<>:\"/\\|?*";

// Windows reserves these device names whatever the case and whatever extension
// follows ("con.txt" is CON as well).
bool isDeviceName(std::string_view name) {
    // The stem is the text before the first dot, or the whole name when there is none. Trailing
    // spaces are then dropped, so "com3 .log" gives "COM3".
    std::string stem = upperCaseAscii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    // Only four-character stems match, with a digit from 1 to 9. "COM0" and "COM10" pass as names,
    // while "LPT1" is refused.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

bool hasRefusedCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL are refused along with the listed characters. Bytes above 0x7F
        // pass, so UTF-8 letters are allowed.
        return byte < 0x20 || byte == 0x7F || kRefusedCharacters.find(c) != std::string_view::npos;
    });
}

// Upper-casing of letters beyond ASCII, as Windows compares folder names; without
// a UTF-8 locale on the system only ASCII letters are folded.
const std::ctype<wchar_t>* unicodeCase() {
    // The lambda runs once. If the locale cannot be built it throws runtime_error, and the facet
    // then stays null for the rest of the run.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        try {
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }();
    return facet;
}

bool isHiddenEntry(const std::string& name) {
    return name.starts_with('.');
}

bool existsInAnyCase(const fs::path& projectsDir, const std::string& name) {
    const std::string wanted = comparableName(name);
    std::error_code ec;
    // An error on opening or stepping through the folder ends the loop with false. Only a folder
    // counts as a match, not a file with the same name.
    for (fs::directory_iterator it(projectsDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (comparableName(it->path().filename().string()) == wanted && it->is_directory(ec))
            return true;
    }
    return false;
}

void activate(Workspace& workspace, const std::string& name) {
    workspace.ProjectName = name;
    workspace.ProjectDir = workspace.ProjectsDir / name;
    workspace.Set_Files();
}

}  // namespace

bool isPortableConfigurationName(std::string_view name) {
    // A leading dot would hide the folder from listConfigurations, which skips such entries.
    if (name.empty() || name.front() == '.' || name.back() == '.' || name.back() == ' ')
        return false;
    return !hasRefusedCharacter(name) && !isDeviceName(name);
}

std::string comparableName(std::string_view name) {
    const std::ctype<wchar_t>* facet = unicodeCase();
    if (!facet)
        return upperCaseAscii(name);
    std::string result;
    result.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Character c = utf8CharacterAt(name, at);
        // A byte that is not UTF-8 stays as it is, so that it compares only with itself.
        if (c.valid)
            appendUtf8(result, static_cast<char32_t>(facet->toupper(static_cast<wchar_t>(c.character))));
        else
            result += name[at];
        at += c.length;
    }
    return result;
}

std::vector<std::string> listConfigurations(const fs::path& projectsDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(projectsDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!isHiddenEntry(name) && it->is_directory(typeError))
            names.push_back(std::move(name));
    }
    sortConfigurationNames(names);
    return names;
}

void sortConfigurationNames(std::vector<std::string>& names) {
    // Pairs sort by key first and then by the original name. So "abc" and "ABC", which share a
    // key, always come out as "ABC" then "abc".
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        std::string key = comparableName(name);
        keyed.emplace_back(std::move(key), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

// Returns the index of the first entry equal to `name` ignoring case, or -1 when there is none.
// The keys of the list are recomputed on each call.
int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name) {
    const std::string wanted = comparableName(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (comparableName(names[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

std::string currentConfigurationName(const Workspace& workspace) {
    // A ProjectDir outside the projects folder gives an empty name, just as no open project does.
    if (!workspace.isProjectOpen() || workspace.ProjectDir.parent_path() != workspace.ProjectsDir)
        return {};
    return workspace.ProjectDir.filename().string();
}

std::optional<std::string> createConfiguration(Workspace& workspace, const TextTable& texts,
                                               const std::string& name) {
    // The checks run in order: empty, present in any case, not valid as a name, not created. The
    // first one that fails returns its text from the table, and nullopt means the folder was made
    // and activated.
    if (name.empty())
        return texts[new_project_text::kNameEmpty];
    if (existsInAnyCase(workspace.ProjectsDir, name))
        return texts[new_project_text::kNameExists];
    if (!isPortableConfigurationName(name))
        return texts[new_project_text::kNameNotCreated];
    const fs::path folder = workspace.ProjectsDir / name;
    std::error_code ec;
    // create_directory returns false for a folder that already exists. This also catches one made
    // after the existence check.
    if (!fs::create_directory(folder, ec) || ec)
        return texts[new_project_text::kNameNotCreated];
    // The error code from this call is not examined.
    fs::create_directories(folder / kBinFolderName, ec);  // a missing bin folder shows up at the first update
    activate(workspace, name);
    return std::nullopt;
}

bool openConfiguration(Workspace& workspace, const std::string& name) {
    // Only a folder directly below PROJECTS, as the open dialog lists them.
    if (name.empty() || isHiddenEntry(name) || name.find('/') != std::string::npos)
        return false;
    std::error_code ec;
    if (!fs::is_directory(workspace.ProjectsDir / name, ec))
        return false;
    activate(workspace, name);
    return true;
}

}  // namespace velmora
