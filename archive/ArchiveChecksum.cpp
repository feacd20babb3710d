#include "archive/ArchiveChecksum.h"

#include <nettle/sha1.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/PositionedRead.h"

namespace {

constexpr size_t Stretch = 1 << 20;
static_assert(SHA1_DIGEST_SIZE == ArchiveLayout::Sha1Bytes);

}  // namespace

const char* ArchiveChecksumText(ArchiveChecksum checksum) {
    switch (checksum) {
        case ArchiveChecksum::Ok: return "ok";
        case ArchiveChecksum::Bad: return "bad";
        case ArchiveChecksum::None: return "none";
        case ArchiveChecksum::CannotRead: return "cannot read";
    }
    return "";
}

ArchiveChecksum VerifyArchiveChecksum(int handle, const ArchiveHeader& header) {
    if (!header.HasTrailerRoom()) return ArchiveChecksum::None;
    uint8_t trailer[ArchiveLayout::TrailerBytes];
    if (!ReadExactlyAt(handle, trailer, sizeof trailer, header.DataEnd)) return ArchiveChecksum::CannotRead;
    if (trailer[0] != 0) return ArchiveChecksum::None;
    sha1_ctx context;
    sha1_init(&context);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[Stretch]);
    for (uint64_t at = 0; at < header.DataEnd;) {
        const size_t count = size_t(std::min<uint64_t>(Stretch, header.DataEnd - at));
        if (!ReadExactlyAt(handle, buffer.get(), count, at)) return ArchiveChecksum::CannotRead;
        sha1_update(&context, count, buffer.get());
        at += count;
    }
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    return std::memcmp(digest, trailer + 1, sizeof digest) == 0 ? ArchiveChecksum::Ok : ArchiveChecksum::Bad;
}
