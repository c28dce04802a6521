#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// A file that cannot be read, parsed or written. The text names the file and the
// problem, ready to be shown to the user as it is.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest file any reader of the system accepts; larger ones are refused with an
// error instead of exhausting memory.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{64} * 1024 * 1024;

// The file's name as shown in messages.
std::string displayName(const std::filesystem::path& file);

// Reads a whole file. Throws FileError when it cannot be read or exceeds maxBytes, and
// when it is not a regular file: a folder, named pipe, socket or device in a file's
// place is refused at once, never waited on.
std::string readWholeFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxInputFileBytes);

// A whole file's bytes in a buffer of their own, which an XML parser may work on in
// place. Unlike a string's, the buffer is not cleared before the file is read into it:
// for the large files a compilation reads.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(std::unique_ptr<char[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}

    const char* data() const { return bytes_ ? bytes_.get() : ""; }
    // The bytes to be changed where they lie (an XML parser working in place); null
    // when there are none.
    char* writableData() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// Reads a whole file by the rules of readWholeFile.
FileBytes readWholeFileBytes(const std::filesystem::path& file, std::size_t maxBytes = kMaxInputFileBytes);

// Opens a file to be read piece by piece, for files read as a stream rather than whole
// (logs far larger than memory). Refuses what is not a regular file by the rules of
// readWholeFile, with the same messages; the caller closes the descriptor returned.
int openRegularFileForReading(const std::filesystem::path& file);

// Writes a file whole and atomically through a SaveFile, the one way every file of the
// system is saved: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the target. On any failure the temporary file
// is removed, the old file stays as it was, and FileError tells which file could not
// be saved and why.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Creates one folder level when it is missing; reports nothing.
void createFolderQuietly(const std::filesystem::path& folder);

// Creates `folder` with every missing folder above it, each new one for its owner only
// (mode 0700, as the XDG base directory rules ask of a user's data folders); reports
// nothing.
void createPrivateFoldersQuietly(const std::filesystem::path& folder);

// Nothing at all is at `file` (no entry, or a symbolic link to nothing): the one case in
// which a reader applies its defaults for a missing file. Anything else is there, and
// reading it tells what is wrong with it (readWholeFile refuses what is not a regular
// file), so that a named pipe or a folder is never taken for a missing file.
bool isMissingFile(const std::filesystem::path& file);

bool isExistingFolder(const std::filesystem::path& folder);
bool isExistingFile(const std::filesystem::path& file);

}  // namespace velmora
