// Arbitrary bytes as an archive (.pbo): the header read from a file holding
// them, then every entry read as the converter reads it (a stored one as a
// range, a compressed one expanded with its sum checked) and copied in
// pieces, and the trailer checked. Whatever the bytes, a read either fails
// with a reason or gives exactly the entry's expanded size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveNames.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) {
            ::close(fd);
            return 0;
        }
        done += size_t(wrote);
    }
    ArchiveFile archive;
    const ArchiveFailure opened = archive.Open("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);  // the archive holds its own descriptor
    if (opened != ArchiveFailure::None) {
        Require(archive.Entries().empty());
        return 0;
    }
    const ArchiveHeader& header = archive.Header();
    Require(header.DataStart <= header.DataEnd && header.DataEnd <= size);
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        const ArchiveEntry& entry = archive.Entries()[i];
        Require(entry.DataOffset + entry.DataSize <= header.DataEnd);
        (void)ClimbsOut(entry.Name);
        Require(archive.Index().Find(entry.Name) <= i);
        std::vector<uint8_t> bytes;
        const ArchiveFailure read = archive.ReadEntry(i, bytes);
        Require(read == archive.EntryProblem(i) || archive.EntryProblem(i) == ArchiveFailure::None);
        Require(read == ArchiveFailure::None ? bytes.size() == entry.ExpandedSize() : bytes.empty());
        std::vector<uint8_t> copied;
        const ArchiveFailure copy = archive.CopyEntry(i, [&](const uint8_t* piece, size_t count) {
            copied.insert(copied.end(), piece, piece + count);
            return true;
        });
        Require(copy == read);
        if (read == ArchiveFailure::None) Require(copied == bytes);
    }
    (void)archive.VerifyChecksum();
    return 0;
}
