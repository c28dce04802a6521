#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace velmora {
namespace fs = std::filesystem;

namespace {

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void failSave(const fs::path& file, const std::string& reason) {
    throw FileError("Cannot save file \"" + displayName(file) + "\": " + reason);
}

// Permissions a freshly created file gets from the process's umask.
mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string displayName(const fs::path& file) {
    return file.string();
}

std::string readWholeFile(const fs::path& file, std::size_t maxBytes) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        throw FileError("Cannot read file \"" + displayName(file) + "\": it is a folder");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw FileError("Cannot read file \"" + displayName(file) + "\": " + systemReason(errno));
    }
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            throw FileError("Cannot read file \"" + displayName(file) + "\": the file is larger than " +
                            std::to_string(maxBytes / (1024 * 1024)) + " MiB");
        }
    }
    if (in.bad()) {
        throw FileError("Cannot read file \"" + displayName(file) + "\": read error");
    }
    return bytes;
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        failSave(file, systemReason(errno));
    const fs::path temporary = pattern;

    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        failSave(file, systemReason(error));
    };
    if (::fchmod(fd, defaultFileMode()) != 0)
        abandon(errno);
    if (!writeAll(fd, bytes))
        abandon(errno);
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failSave(file, systemReason(error));
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failSave(file, systemReason(error));
    }
}

void createFolderQuietly(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fs::create_directory(folder, ec);
}

bool isExistingFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

bool isExistingFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace velmora
