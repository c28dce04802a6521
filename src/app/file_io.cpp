#include "app/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmora {
namespace fs = std::filesystem;

namespace {

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void failRead(const fs::path& file, const std::string& reason) {
    throw FileError("Cannot read file \"" + displayName(file) + "\": " + reason);
}

// Closes a file however the reading ends.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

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

// The one decision every reader shares: only a regular file is read. Anything else
// (a folder, a named pipe, a socket, a device) is refused without being read, since a
// pipe would block the reader until some writer comes and a device may never end.
void refuseUnlessRegular(const fs::path& file, const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        failRead(file, "it is a folder");
    if (!S_ISREG(status.st_mode))
        failRead(file, "it is not a regular file");
}

std::string readWholeFile(const fs::path& file, std::size_t maxBytes) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        failRead(file, systemReason(errno));
    refuseUnlessRegular(file, status);
    // Not blocking: should a pipe take the file's place after the look above, opening
    // it still returns at once, and the second look refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failRead(file, systemReason(errno));
    const OpenFile open{fd};
    if (::fstat(fd, &status) != 0)
        failRead(file, systemReason(errno));
    refuseUnlessRegular(file, status);

    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(file, systemReason(errno));
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {
            failRead(file, "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB");
        }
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

bool isMissingFile(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool isExistingFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace velmora
