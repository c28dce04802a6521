#include "app/configurations.h"

#include <algorithm>
#include <array>
#include <locale>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace velmora {
namespace fs = std::filesystem;

namespace {

// Characters a Windows folder name cannot hold, besides control characters.
constexpr std::string_view kRefusedCharacters = "<>:\"/\\|?*";

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiUpper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return asciiUpper(c); });
    return result;
}

// Windows reserves these device names whatever the case and whatever extension
// follows ("con.txt" is CON as well).
bool isDeviceName(std::string_view name) {
    std::string stem = asciiUpper(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

bool hasRefusedCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || kRefusedCharacters.find(c) != std::string_view::npos;
    });
}

// Decodes one UTF-8 sequence at `pos`; an invalid byte is returned as it is
// (negative) so that it still compares only with itself.
long decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return -static_cast<long>(lead);
    }
    long code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return -static_cast<long>(lead);
        }
        code = (code << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    return code;
}

void appendUtf8(std::string& out, long code) {
    if (code < 0) {
        out += static_cast<char>(-code);
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Upper-casing of letters beyond ASCII, as Windows compares folder names; without
// a UTF-8 locale on the system only ASCII letters are folded.
const std::ctype<wchar_t>* unicodeCase() {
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
    if (name.empty() || name.front() == '.' || name.back() == '.' || name.back() == ' ')
        return false;
    return !hasRefusedCharacter(name) && !isDeviceName(name);
}

std::string comparableName(std::string_view name) {
    const std::ctype<wchar_t>* facet = unicodeCase();
    if (!facet)
        return asciiUpper(name);
    std::string result;
    result.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const long code = decodeUtf8(name, pos);
        appendUtf8(result, code < 0 ? code : static_cast<long>(facet->toupper(static_cast<wchar_t>(code))));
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

int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name) {
    const std::string wanted = comparableName(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (comparableName(names[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

std::string currentConfigurationName(const Workspace& workspace) {
    if (!workspace.isProjectOpen() || workspace.ProjectDir.parent_path() != workspace.ProjectsDir)
        return {};
    return workspace.ProjectDir.filename().string();
}

std::optional<std::string> createConfiguration(Workspace& workspace, const TextTable& texts,
                                               const std::string& name) {
    if (name.empty())
        return texts[kTextNameEmpty];
    if (existsInAnyCase(workspace.ProjectsDir, name))
        return texts[kTextNameExists];
    if (!isPortableConfigurationName(name))
        return texts[kTextNameNotCreated];
    const fs::path folder = workspace.ProjectsDir / name;
    std::error_code ec;
    if (!fs::create_directory(folder, ec) || ec)
        return texts[kTextNameNotCreated];
    fs::create_directories(folder / "bin", ec);  // a missing bin folder shows up at the first update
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
