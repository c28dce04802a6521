#include "base/save_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "base/file_io.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Permissions a freshly created file gets from the process's umask.
mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool isInGroup(gid_t group) {
    if (group == ::getegid())
        return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether the permission bits that apply to the user (the owner's, the group's or the
// others', as the system picks them) let the user write the file. The super-user's
// override is not counted: a file the user has no write bit for is read-only, and a
// save must not replace it just because a rename in its folder is allowed.
bool permissionBitsAllowWriting(const struct stat& file) {
    if (file.st_uid == ::geteuid())
        return (file.st_mode & S_IWUSR) != 0;
    if (isInGroup(file.st_gid))
        return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

// An immutable or append-only file cannot be renamed over; asking first keeps the
// other file of a pair from being replaced alone.
bool isImmutableOrAppendOnly(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// A file mounted over (a bind mount) cannot be renamed over either.
bool isMountPoint(const fs::path& file) {
    struct statx status {};
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) != 0)
        return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// In a folder with the sticky bit only the owner of a file (or of the folder) may
// replace it; the super-user's override is left to the rename itself.
bool stickyFolderForbids(const fs::path& folder, const struct stat& file) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_ISVTX) == 0)
        return false;
    const uid_t user = ::geteuid();
    return user != 0 && file.st_uid != user && status.st_uid != user;
}

// 0 when `target` may be replaced by a rename, else the error that says why not (-1:
// not a regular file). `existing` tells whether there is a file to replace, and its
// status. A target that does not exist yet may be created when its folder allows it,
// which the creation of the temporary then tells.
int whyNotReplaceable(const fs::path& target, std::optional<struct stat>& existing) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    existing = status;
    if (!S_ISREG(status.st_mode))
        return -1;
    if (!permissionBitsAllowWriting(status))
        return EACCES;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (isImmutableOrAppendOnly(target))
        return EPERM;
    if (isMountPoint(target))
        return EBUSY;
    if (stickyFolderForbids(folderOf(target), status))
        return EPERM;
    return 0;
}

// The temporary takes the replaced file's owner and group where the system allows it;
// where not (a user saving another user's file), at least the group, so that those who
// could write the file through its group still can.
void keepOwner(int fd, const struct stat& file) {
    if (file.st_uid == ::geteuid() && file.st_gid == ::getegid())
        return;
    if (::fchown(fd, file.st_uid, file.st_gid) == 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), file.st_gid) != 0) {
        // Not a member of that group either: the file becomes the saver's, as any new file.
    }
}

[[noreturn]] void failSave(const fs::path& file, const std::string& reason) {
    throw FileError("Cannot save file \"" + displayName(file) + "\": " + reason);
}

// A hidden name beside `file` that nothing holds yet, for keeping its earlier content.
fs::path backupNameFor(const fs::path& file) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return folderOf(file) / ("." + file.filename().string() + ".old-" + suffix);
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // some file systems cannot sync a folder; the rename stands all the same
    ::close(fd);
}

}  // namespace

int SaveSteps::createTemporary(std::string& pattern) const {
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

ssize_t SaveSteps::write(int fd, const void* data, std::size_t size) const {
    return ::write(fd, data, size);
}

int SaveSteps::sync(int fd) const {
    return ::fsync(fd);
}

int SaveSteps::rename(const fs::path& from, const fs::path& to) const {
    return ::rename(from.c_str(), to.c_str());
}

int SaveSteps::link(const fs::path& from, const fs::path& to) const {
    return ::link(from.c_str(), to.c_str());
}

const SaveSteps& systemSaveSteps() {
    static const SaveSteps steps;
    return steps;
}

SaveFile::SaveFile(fs::path target, const SaveSteps& steps) : target_(std::move(target)), steps_(steps) {
    std::optional<struct stat> existing;
    const int refusal = whyNotReplaceable(target_, existing);
    if (refusal < 0)
        failSave(target_, "it is not a regular file");
    if (refusal > 0)
        failSave(target_, systemReason(refusal));
    std::string pattern = (folderOf(target_) / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
    fd_ = steps_.createTemporary(pattern);
    if (fd_ < 0)
        failSave(target_, systemReason(errno));
    temporary_ = pattern;
    if (existing)
        keepOwner(fd_, *existing);
    // A replaced file keeps its permission bits (not set-user-ID and the like, which a
    // saved document never needs); a new one gets what the umask leaves.
    if (::fchmod(fd_, existing ? (existing->st_mode & 0777) : defaultFileMode()) != 0)
        fail(errno);
}

SaveFile::~SaveFile() {
    discard();
}

void SaveFile::fail(int error) {
    discard();
    failSave(target_, systemReason(error));
}

void SaveFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void SaveFile::write(std::string_view bytes) {
    if (fd_ < 0)
        failSave(target_, systemReason(EBADF));
    while (!bytes.empty()) {
        const ssize_t written = steps_.write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SaveFile::finish() {
    if (fd_ < 0)
        failSave(target_, systemReason(EBADF));
    if (steps_.sync(fd_) != 0)
        fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno);
}

void SaveFile::replaceTarget() {
    if (steps_.rename(temporary_, target_) != 0)
        fail(errno);
    temporary_.clear();
    syncFolder(folderOf(target_));
}

void SaveFile::commit() {
    finish();
    replaceTarget();
}

namespace {

// The earlier content of a target while a pair is being replaced: a second name for the
// same file (a hard link), or, where the file system has none, the file moved aside.
class KeptFile {
public:
    explicit KeptFile(const SaveSteps& steps) : steps_(steps) {}

    // Keeps `target` when it exists; false with errno set when it can be neither linked
    // nor moved aside.
    bool keep(const fs::path& target) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec)))
            return true;
        target_ = target;
        for (int attempt = 0; attempt < 100; ++attempt) {
            kept_ = backupNameFor(target);
            if (steps_.link(target, kept_) == 0)
                return true;
            if (errno != EEXIST)
                break;
        }
        kept_ = backupNameFor(target);
        moved_ = true;
        if (steps_.rename(target, kept_) == 0)
            return true;
        kept_.clear();
        return false;
    }

    // After the first target was replaced: the new file makes way for the old one again.
    // False with errno set when that fails; the old content then stays under keptName().
    bool restore(const fs::path& target) {
        if (kept_.empty())
            return ::unlink(target.c_str()) == 0 || errno == ENOENT;
        if (steps_.rename(kept_, target) != 0)
            return false;
        kept_.clear();
        return true;
    }

    // The first target was not replaced after all: a file moved aside goes back.
    void undo() {
        if (kept_.empty())
            return;
        if (moved_)
            steps_.rename(kept_, target_);
        else
            ::unlink(kept_.c_str());
        kept_.clear();
    }

    void drop() {
        if (!kept_.empty())
            ::unlink(kept_.c_str());
        kept_.clear();
    }

    const fs::path& keptName() const { return kept_; }

private:
    const SaveSteps& steps_;
    fs::path target_;
    fs::path kept_;
    bool moved_ = false;
};

}  // namespace

void commitTogether(SaveFile& first, SaveFile& second) {
    first.finish();
    second.finish();
    KeptFile earlier(first.steps_);
    if (!earlier.keep(first.target_))
        first.fail(errno);
    try {
        first.replaceTarget();
    } catch (...) {
        earlier.undo();
        throw;
    }
    if (second.steps_.rename(second.temporary_, second.target_) == 0) {
        second.temporary_.clear();
        earlier.drop();
        syncFolder(folderOf(second.target_));
        return;
    }
    const int error = errno;
    second.discard();
    if (!earlier.restore(first.target_)) {
        const int restoreError = errno;
        std::string text = systemReason(error) + ", and \"" + displayName(first.target_) +
                           "\" could not be put back as it was: " + systemReason(restoreError);
        if (!earlier.keptName().empty())
            text += "; its earlier content is kept as \"" + displayName(earlier.keptName()) + "\"";
        failSave(second.target_, text);
    }
    syncFolder(folderOf(first.target_));
    failSave(second.target_, systemReason(error));
}

}  // namespace velmora
