#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/save_file.h"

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

int openRegularFileForReading(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        failRead(file, systemReason(errno));
    refuseUnlessRegular(file, status);
    // Not blocking: should a pipe take the file's place after the look above, opening
    // it still returns at once, and the second look refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failRead(file, systemReason(errno));
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        failRead(file, systemReason(error));
    }
    try {
        refuseUnlessRegular(file, status);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

namespace {

// Reads the whole file into a buffer of `Buffer`, one that `resize(n)` gives room for
// n bytes (keeping those read) and `data()` shows: first the size the file has now and
// one byte more to see its end at once; a file that grows meanwhile is followed up to
// the limit. Returns the number of bytes read.
template <class Buffer>
std::size_t readRegularFile(const fs::path& file, std::size_t maxBytes, Buffer& buffer) {
    const OpenFile open{openRegularFileForReading(file)};
    const int fd = open.fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        failRead(file, systemReason(errno));

    const std::size_t room = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::size_t size = std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), maxBytes) + 1;
    buffer.resize(size);
    std::size_t filled = 0;
    for (;;) {
        if (filled == size) {
            size = std::min(size * 2, room);
            buffer.resize(size);
        }
        const ssize_t n = ::read(fd, buffer.data() + filled, size - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(file, systemReason(errno));
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (filled > maxBytes) {
            failRead(file, "the file is larger than " +
                               std::to_string(maxBytes / (std::size_t{1024} * 1024)) + " MiB");
        }
    }
    return filled;
}

// The room of a FileBytes while it is read: not cleared.
struct UnclearedBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    void resize(std::size_t wanted) {
        std::unique_ptr<char[]> larger(new char[wanted]);
        if (bytes)
            std::memcpy(larger.get(), bytes.get(), std::min(size, wanted));
        bytes = std::move(larger);
        size = wanted;
    }
    char* data() { return bytes.get(); }
};

}  // namespace

std::string readWholeFile(const fs::path& file, std::size_t maxBytes) {
    std::string bytes;
    bytes.resize(readRegularFile(file, maxBytes, bytes));
    return bytes;
}

FileBytes readWholeFileBytes(const fs::path& file, std::size_t maxBytes) {
    UnclearedBuffer buffer;
    const std::size_t size = readRegularFile(file, maxBytes, buffer);
    return FileBytes(std::move(buffer.bytes), size);
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
    SaveFile save(file);
    save.write(bytes);
    save.commit();
}

void createFolderQuietly(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fs::create_directory(folder, ec);
}

void createPrivateFoldersQuietly(const fs::path& folder) {
    fs::path level;
    for (const fs::path& part : folder) {
        level /= part;
        if (!isExistingFolder(level))
            ::mkdir(level.c_str(), S_IRWXU);
    }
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
