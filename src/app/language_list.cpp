/*
 * Gathers the language files the options dialog offers from one or more folders into one list
 * sorted without regard to case and free of exact duplicates. From that list it derives a
 * language's name, the slice of the list one dialog page shows and the flag picture beside a
 * language. The single-folder forms only wrap the folder in a list and call the several-folder
 * forms.
 */
#include "app/language_list.h"

#include <algorithm>
#include <cctype>

#include "base/file_io.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLanguageExtension = ".lng";

bool isOfferedLanguageFile(const fs::directory_entry& entry) {
    std::error_code error;
    // symlink_status: a link is skipped even when it points at a language file.
    const fs::file_status status = entry.symlink_status(error);
    if (error || status.type() != fs::file_type::regular)
        return false;
    // A file is left out when its owner-write bit is clear, whether or not this process could
    // write it.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return false;
    const std::string name = entry.path().filename().string();
    // The extension check is case-sensitive, so "a.LNG" is not taken, and a file named just ".lng"
    // is not taken either, because the name must be longer than the extension.
    return name.size() > kLanguageExtension.size() && name.ends_with(kLanguageExtension);
}

}  // namespace

bool lessWithoutCase(const std::string& a, const std::string& b) {
    const auto folded = [](unsigned char c) { return std::tolower(c); };
    const bool less =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                     [&](unsigned char x, unsigned char y) { return folded(x) < folded(y); });
    const bool greater =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [&](unsigned char x, unsigned char y) { return folded(x) < folded(y); });
    // Plain bytes decide only when the names fold to the same text, e.g. "Abc" before "abc", so
    // two names never compare equal unless they are identical.
    if (less || greater)
        return less;
    return a < b;
}

std::vector<std::string> languageFileNames(const fs::path& languageDir) {
    return languageFileNames(std::vector<fs::path>{languageDir});
}

std::vector<std::string> languageFileNames(const std::vector<fs::path>& languageDirs) {
    std::vector<std::string> names;
    for (const fs::path& languageDir : languageDirs) {
        std::error_code error;
        for (fs::directory_iterator it(languageDir, error), end; !error && it != end; it.increment(error)) {
            if (isOfferedLanguageFile(*it))
                names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end(), lessWithoutCase);
    // Identical names from different folders end up next to each other because names that are
    // equal without case are ordered by bytes, so unique removes them; "En.lng" and "en.lng" both
    // stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string languageNameOf(const std::string& fileName) {
    return fileName.size() <= kLanguageExtension.size() ? std::string()
                                                        : fileName.substr(0, fileName.size() - 4);
}

LanguagePage languagePage(int languageCount, int page) {
    LanguagePage result;
    result.pageCount = (languageCount + kLanguageSlots - 1) / kLanguageSlots;
    // Pages count from 1: 13 languages on page 3 give pageCount 3, firstIndex 12 and shown 1, and
    // a page past the end shows 0.
    result.firstIndex = (page - 1) * kLanguageSlots;
    result.shown = std::clamp(languageCount - result.firstIndex, 0, kLanguageSlots);
    return result;
}

std::optional<fs::path> flagFileFor(const fs::path& languageDir, const std::string& name) {
    return flagFileFor(std::vector<fs::path>{languageDir}, name);
}

std::optional<fs::path> flagFileFor(const std::vector<fs::path>& languageDirs, const std::string& name) {
    for (const std::string& fileName : {name + ".bmp", std::string(kDefaultFlagFile)}) {
        for (const fs::path& languageDir : languageDirs) {
            if (isExistingFile(languageDir / fileName))
                return languageDir / fileName;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
