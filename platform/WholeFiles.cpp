#include "platform/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/AtomicFileWriter.h"

namespace {

[[noreturn]] void ThrowCannotRead(const std::string& path, const std::string& reason) {
    throw std::runtime_error("Cannot read " + path + ": " + reason + ".");
}

[[noreturn]] void ThrowCannotRead(const std::string& path, int error) { ThrowCannotRead(path, std::strerror(error)); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Non-blocking, so that a FIFO at the path is refused instead of waited on.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        ThrowCannotRead(path, errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) ThrowCannotRead(path, errno);
    if (S_ISDIR(info.st_mode)) ThrowCannotRead(path, EISDIR);
    if (!S_ISREG(info.st_mode)) ThrowCannotRead(path, "Not a regular file");
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowCannotRead(path, errno);
        }
        if (got == 0) return bytes;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

void WriteWholeFileAtomically(const std::string& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot write " + path + ": the folder " + folder.string() +
                                 " cannot be created: " + error.message() + ".");
    AtomicFileWriter writer;
    WriteResult result = writer.Open(path, AtomicFileWriter::LinkAtTarget::Follow);
    if (result) {
        writer.Write(bytes.data(), bytes.size());
        result = writer.Commit();
    }
    if (!result) throw std::runtime_error("Cannot write " + path + ": " + result.Reason + ".");
}
