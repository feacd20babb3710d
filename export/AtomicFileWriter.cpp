#include "export/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t BufferSize = size_t(1) << 20;
// Keeps the temporary's name well under NAME_MAX whatever the target's length.
constexpr size_t MaxNameInTemporary = 64;

std::string ErrorText(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t ModeForNewFile() {
    // umask can only be read by setting it; the programs using this are
    // single-threaded, so restoring it at once is safe.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Follows a symbolic link to the file it names, so that the link survives
// and its target is what gets replaced.
bool ResolveLink(const std::string& path, std::string& resolved, std::string& reason) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) {
        resolved = path;
        return true;
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        reason = "Dangling symbolic link";
        return false;
    }
    resolved = real.get();
    return true;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

WriteResult AtomicFileWriter::Open(const std::string& targetPath, const std::string& refusedPath) {
    Discard();
    error_ = 0;
    if (targetPath.empty()) return WriteResult::Failure("Empty file name");
    if (!refusedPath.empty() && targetPath == refusedPath) return WriteResult::Failure("Is the texture being exported");

    std::string reason;
    std::string target;
    if (!ResolveLink(targetPath, target, reason)) return WriteResult::Failure(reason);

    mode_t mode = 0;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) return WriteResult::Failure("Is a folder");
        if (!S_ISREG(existing.st_mode)) return WriteResult::Failure("Not a regular file");
        struct stat refused {};
        if (!refusedPath.empty() && ::stat(refusedPath.c_str(), &refused) == 0 && SameFile(existing, refused))
            return WriteResult::Failure("Is the texture being exported");
        // Root passes access(); the mode bits still say the file is not to be written.
        if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return WriteResult::Failure("Read-only file");
        mode = fixedMode_ != NoFixedMode ? fixedMode_ : existing.st_mode & 0777;
    } else {
        if (errno != ENOENT) return WriteResult::Failure(ErrorText(errno));
        mode = fixedMode_ != NoFixedMode ? fixedMode_ : ModeForNewFile();
    }

    std::string pattern = FolderOf(target) + "/." + NameOf(target).substr(0, MaxNameInTemporary) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return WriteResult::Failure(ErrorText(errno));
    fd_ = fd;
    temporary_ = pattern;
    target_ = target;
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    // Keeps the owner of a replaced file where the rights allow it (root).
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
    buffer_.reserve(BufferSize);
    return WriteResult::Success();
}

void AtomicFileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0 || error_ != 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (buffer_.size() + size > BufferSize && !Flush()) return;
    if (size >= BufferSize) {
        WriteAll(bytes, size);
        return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

bool AtomicFileWriter::WriteAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (written == 0) {  // no progress and no error: treat as a full disk
            error_ = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Flush() {
    const bool ok = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

WriteResult AtomicFileWriter::Commit() {
    if (fd_ < 0) return WriteResult::Failure("Not opened");
    if (error_ == 0) Flush();
    if (error_ == 0 && synced_ && ::fsync(fd_) != 0) error_ = errno;
    if (error_ != 0) {
        const int error = error_;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    temporary_.clear();
    if (!synced_) return WriteResult::Success();
    // Makes the rename itself durable; the file is in place either way.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return WriteResult::Success();
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    buffer_.clear();
}
