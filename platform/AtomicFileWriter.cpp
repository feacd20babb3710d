#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

#include "platform/PathParts.h"

namespace {

constexpr size_t BufferSize = size_t(1) << 20;
// Keeps a temporary's name well under NAME_MAX whatever the target's length.
constexpr size_t MaxNameInTemporary = 64;
constexpr int LinkAttempts = 100;

std::string ErrorText(int error) { return std::strerror(error); }

// The process's umask, read from /proc without changing it: setting it to
// read it would give a file another thread creates meanwhile the wrong mode.
bool UmaskFromProc(mode_t& mask) {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return false;
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value) & 0777;
            found = true;
        }
    }
    std::fclose(status);
    return found;
}

mode_t ModeForNewFile() {
    mode_t mask = 0;
    if (!UmaskFromProc(mask)) {
        // Kernels before 4.7 do not tell it; then it is read by setting it
        // and restored at once.
        mask = ::umask(0);
        ::umask(mask);
    }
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

// "<folder>/.<name>." : the start of every temporary name beside target.
std::string TemporaryPrefix(const std::string& target) {
    return FolderOfPath(target) + "." + FileNamePart(target).substr(0, MaxNameInTemporary) + ".";
}

std::string RandomSuffix() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One per thread: exports on several threads name temporaries at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(6, 'X');
    for (char& c : suffix) c = Letters[generator() % (sizeof Letters - 1)];
    return suffix;
}

// Named temporaries that a SIGINT, SIGTERM or SIGHUP must not leave behind.
// The handler reads only these slots: a state word and a fixed buffer, both
// safe to read from a signal handler.
namespace cleanup {

constexpr int Slots = 8;
constexpr int Free = 0, Filling = 1, Armed = 2;
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

struct Slot {
    std::atomic<int> State{Free};
    char Path[PATH_MAX];
};
Slot slots[Slots];

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (Slot& slot : slots)
        if (slot.State.load(std::memory_order_acquire) == Armed) ::unlink(slot.Path);
    // The default action then ends the process as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : Signals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0) continue;
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&action.sa_mask);
            for (int other : Signals) sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// The slot now covering path, or -1 when every slot is taken.
int Arm(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    InstallHandlers();
    for (int i = 0; i < Slots; ++i) {
        int expected = Free;
        if (!slots[i].State.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slots[i].Path, path.c_str(), path.size() + 1);
        slots[i].State.store(Armed, std::memory_order_release);
        return i;
    }
    return -1;
}

void Disarm(int& slot) {
    if (slot >= 0) slots[slot].State.store(Free, std::memory_order_release);
    slot = -1;
}

// Holds back the three signals while a name is created and armed, so that
// no signal falls between the two.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : Signals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace cleanup

bool UnnamedFilesUsable() {
    // Linking an unnamed file into place goes through /proc without special rights.
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

WriteResult AtomicFileWriter::Open(const std::string& targetPath, LinkAtTarget link, const KeptFile& kept) {
    Discard();
    error_ = 0;
    if (targetPath.empty()) return WriteResult::Failure("Empty file name");
    if (!kept.Path.empty() && targetPath == kept.Path) return WriteResult::Failure(kept.Reason);

    std::string target = targetPath;
    std::string reason;
    if (link == LinkAtTarget::Follow && !ResolveLink(targetPath, target, reason)) return WriteResult::Failure(reason);

    mode_t mode = 0;
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    const bool replacesFile = exists && !S_ISLNK(existing.st_mode);
    if (!exists && errno != ENOENT) return WriteResult::Failure(ErrorText(errno));
    if (exists && !replaceExisting_) return WriteResult::Failure(ErrorText(EEXIST));
    if (replacesFile) {
        if (S_ISDIR(existing.st_mode)) return WriteResult::Failure("Is a folder");
        if (!S_ISREG(existing.st_mode)) return WriteResult::Failure("Not a regular file");
        struct stat keptFile {};
        if (!kept.Path.empty() && ::stat(kept.Path.c_str(), &keptFile) == 0 && SameFile(existing, keptFile))
            return WriteResult::Failure(kept.Reason);
        // Root passes access(); the mode bits still say the file is not to be written.
        if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return WriteResult::Failure("Read-only file");
        mode = fixedMode_ != NoFixedMode ? fixedMode_ : existing.st_mode & 0777;
    } else {
        mode = fixedMode_ != NoFixedMode ? fixedMode_ : ModeForNewFile();
    }

    target_ = target;
    if (WriteResult created = CreateTemporary(); !created) {
        target_.clear();
        return created;
    }
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    // Keeps the owner of a replaced file where the rights allow it (root).
    if (replacesFile && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
    buffer_.reserve(BufferSize);
    return WriteResult::Success();
}

// Private to the owner until Open sets the final mode.
WriteResult AtomicFileWriter::CreateTemporary() {
    if (temporaryKind_ == Temporary::Unnamed && UnnamedFilesUsable()) {
        const int fd = ::open(FolderOfPath(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            return WriteResult::Success();
        }
        // Anything but "this file system has no unnamed files" is the folder's fault.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return WriteResult::Failure(ErrorText(errno));
    }
    return CreateNamedTemporary();
}

WriteResult AtomicFileWriter::CreateNamedTemporary() {
    std::string pattern = TemporaryPrefix(target_) + "XXXXXX";
    const cleanup::SignalsHeld held;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return WriteResult::Failure(ErrorText(errno));
    fd_ = fd;
    temporary_ = pattern;
    cleanupSlot_ = cleanup::Arm(temporary_);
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

WriteResult AtomicFileWriter::LinkUnnamedTemporary() {
    const std::string handle = "/proc/self/fd/" + std::to_string(fd_);
    const std::string prefix = TemporaryPrefix(target_);
    for (int attempt = 0; attempt < LinkAttempts; ++attempt) {
        const std::string name = prefix + RandomSuffix();
        const cleanup::SignalsHeld held;
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            cleanupSlot_ = cleanup::Arm(temporary_);
            unnamed_ = false;
            return WriteResult::Success();
        }
        if (errno != EEXIST) return WriteResult::Failure(ErrorText(errno));
    }
    return WriteResult::Failure(ErrorText(EEXIST));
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
    if (unnamed_) {
        if (WriteResult linked = LinkUnnamedTemporary(); !linked) {
            Discard();
            return linked;
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    if ((replaceExisting_ ? ::rename(temporary_.c_str(), target_.c_str()) : RenameWithoutReplacing()) != 0) {
        const int error = errno;
        Discard();
        return WriteResult::Failure(ErrorText(error));
    }
    ForgetNamedTemporary();
    if (!synced_) return WriteResult::Success();
    // Makes the rename itself durable; the file is in place either way.
    const int folder = ::open(FolderOfPath(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return WriteResult::Success();
}

int AtomicFileWriter::RenameWithoutReplacing() {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without RENAME_NOREPLACE: a second link fails as well
    // where the name is taken, and the temporary's name then goes.
    if (::link(temporary_.c_str(), target_.c_str()) != 0) return -1;
    ::unlink(temporary_.c_str());
    return 0;
}

void AtomicFileWriter::ForgetNamedTemporary() {
    temporary_.clear();
    cleanup::Disarm(cleanupSlot_);
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    ForgetNamedTemporary();
    buffer_.clear();
}
