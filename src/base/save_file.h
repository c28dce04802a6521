#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// The calls through which a save reaches the file system, one virtual function each,
// so that a test can make any single step fail where a real file system would need
// root or luck to do it. Each returns what the system call returns, with errno set.
class SaveSteps {
public:
    virtual ~SaveSteps() = default;
    // mkstemp: replaces the XXXXXX of `pattern` and returns the open file, or -1.
    virtual int createTemporary(std::string& pattern) const;
    virtual ssize_t write(int fd, const void* data, std::size_t size) const;
    virtual int sync(int fd) const;
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
    virtual int link(const std::filesystem::path& from, const std::filesystem::path& to) const;
};

// The real system calls.
const SaveSteps& systemSaveSteps();

// A file being saved, in the manner of Qt's QSaveFile: the bytes go to a temporary
// file beside the target, and only commit() puts it in the target's place, whole.
// Until then the target is untouched; a SaveFile destroyed without commit() removes
// its temporary and leaves the target as it was.
//
// The constructor refuses a target that may not be replaced, before anything is
// written: one that is not a regular file, one the user may not write (by its
// permission bits, even where the super-user's override would allow it), an immutable
// or append-only file, a mount point, another user's file in a sticky folder. A
// replaced file keeps its permission bits and, where the system allows, its owner and
// group. Every failure is a FileError naming the target with the system's reason.
class SaveFile {
public:
    explicit SaveFile(std::filesystem::path target, const SaveSteps& steps = systemSaveSteps());
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    const std::filesystem::path& target() const { return target_; }

    void write(std::string_view bytes);

    // Flushes the temporary to disk and renames it over the target.
    void commit();

private:
    friend void commitTogether(SaveFile& first, SaveFile& second);

    [[noreturn]] void fail(int error);
    // Flushes and closes the temporary; the last step before it may take the target's place.
    void finish();
    void replaceTarget();
    void discard() noexcept;

    std::filesystem::path target_;
    const SaveSteps& steps_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Commits two saves as one unit, as the two banks of the device must be: afterwards
// either both targets hold their new content or, after any failure, both are exactly
// what they were (a target that did not exist is not left behind). The earlier first
// target is kept under a hidden name until the second rename has succeeded, and put
// back when it fails.
void commitTogether(SaveFile& first, SaveFile& second);

}  // namespace velmora
