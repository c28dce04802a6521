#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The languages the options dialog offers: the ".lng" files of the language folders
// (the user's own and the shipped ones).

inline constexpr int kLanguageSlots = 6;  // languages on one page of the dialog
inline constexpr const char* kDefaultFlagFile = "DefaultFlag.bmp";

// Names (with extension) of the language files in `languageDir`, sorted without
// regard to case. Only regular files whose owner may write them are taken: folders,
// symbolic links and read-only files are skipped. A missing folder gives none.
std::vector<std::string> languageFileNames(const std::filesystem::path& languageDir);
// The same over several folders: a name found in more than one is listed once.
std::vector<std::string> languageFileNames(const std::vector<std::filesystem::path>& languageDirs);

// Orders names without regard to case; names that differ only in case keep a fixed
// order among themselves.
bool lessWithoutCase(const std::string& a, const std::string& b);

// A language's name: its file name without the last four characters (".lng").
std::string languageNameOf(const std::string& fileName);

// One page of the language list.
struct LanguagePage {
    int pageCount = 0;   // (N + 5) div 6: 0 when there is no language
    int firstIndex = 0;  // list index of the page's first slot
    int shown = 0;       // slots shown on the page, 0 to 6
};
LanguagePage languagePage(int languageCount, int page);

// The picture beside a language: "<name>.bmp", else "DefaultFlag.bmp", else none.
std::optional<std::filesystem::path> flagFileFor(const std::filesystem::path& languageDir,
                                                 const std::string& name);
// Over several folders, the first folder first: "<name>.bmp" in any folder comes before
// "DefaultFlag.bmp", so that a language keeps its own flag wherever the flag lies.
std::optional<std::filesystem::path> flagFileFor(const std::vector<std::filesystem::path>& languageDirs,
                                                 const std::string& name);

}  // namespace velmora
