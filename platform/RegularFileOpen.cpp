#include "platform/RegularFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Refused with errno as the failing call left it.
int Refuse(int fd, FileRefusal why, FileRefusal& refusal) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    refusal = why;
    errno = error;
    return -1;
}

}  // namespace

int OpenRegularFile(const std::string& path, int accessFlags, FileRefusal& refusal) {
    const int fd = ::open(path.c_str(), accessFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // A folder opened to write says EISDIR; a socket, a device without a
        // driver or a FIFO opened to write without a reader say ENXIO.
        if (errno == ENOENT || errno == ENOTDIR) return Refuse(fd, FileRefusal::Missing, refusal);
        if (errno == EISDIR) return Refuse(fd, FileRefusal::Folder, refusal);
        if (errno == ENXIO) return Refuse(fd, FileRefusal::NotRegular, refusal);
        return Refuse(fd, FileRefusal::Failed, refusal);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refuse(fd, FileRefusal::Failed, refusal);
    if (S_ISDIR(info.st_mode)) return Refuse(fd, FileRefusal::Folder, refusal);
    if (!S_ISREG(info.st_mode)) return Refuse(fd, FileRefusal::NotRegular, refusal);
    // Reads of a regular file never wait anyway; the flag is cleared so that
    // the descriptor behaves as any other.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd, FileRefusal::Failed, refusal);
    refusal = FileRefusal::None;
    return fd;
}
