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
#include "platform/RegularFileOpen.h"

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

// The bytes, or nothing with `refusal` and `error` (errno) saying why.
std::optional<std::string> ReadRegular(const std::string& path, FileRefusal& refusal, int& error) {
    // A FIFO at the path is refused instead of waited on.
    const FileDescriptor file(OpenRegularFile(path, O_RDONLY, refusal));
    error = errno;
    if (file.Get() < 0) return std::nullopt;
    refusal = FileRefusal::Failed;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return std::nullopt;
        }
        if (got == 0) {
            refusal = FileRefusal::None;
            return bytes;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, FileRefusal& refusal) {
    int error = 0;
    return ReadRegular(path, refusal, error);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FileRefusal refusal = FileRefusal::None;
    int error = 0;
    std::optional<std::string> bytes = ReadRegular(path, refusal, error);
    if (refusal == FileRefusal::Folder) ThrowCannotRead(path, EISDIR);
    if (refusal == FileRefusal::NotRegular) ThrowCannotRead(path, NotRegularFileText);
    if (refusal == FileRefusal::Failed) ThrowCannotRead(path, error);
    return bytes;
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
