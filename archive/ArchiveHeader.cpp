#include "archive/ArchiveHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

using namespace ArchiveLayout;

namespace {

constexpr size_t FirstStretch = 4096;
constexpr size_t LongestStretch = 256 * 1024;
static_assert(FirstStretch <= LongestStretch && LongestStretch % FirstStretch == 0);

// The header's bytes in order, read in stretches that double from 4 KiB, so
// that a small archive reads little past its header and a large one takes
// few calls.
class HeaderBytes {
public:
    HeaderBytes(int handle, uint64_t fileSize)
        : handle_(handle), fileSize_(fileSize), buffer_(new uint8_t[LongestStretch]) {}

    // The bytes read so far.
    uint64_t Position() const { return start_ + at_; }
    ArchiveFailure Failure() const { return failure_; }

    bool Byte(uint8_t& value) {
        if (at_ == held_ && !Refill()) return false;
        value = buffer_[at_++];
        return true;
    }

    bool Number(uint32_t& value) {
        uint8_t b[4];
        for (uint8_t& byte : b)
            if (!Byte(byte)) return false;
        value = b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }

    // Bytes up to a zero byte, which is read and not kept.
    bool Text(std::string& text) {
        text.clear();
        for (;;) {
            uint8_t byte = 0;
            if (!Byte(byte)) return false;
            if (byte == 0) return true;
            if (text.size() == MaxNameBytes) {
                failure_ = ArchiveFailure::BadHeader;
                return false;
            }
            text += char(byte);
        }
    }

private:
    bool Refill() {
        start_ += held_;
        at_ = held_ = 0;
        if (start_ >= fileSize_) {
            failure_ = ArchiveFailure::CutHeader;
            return false;
        }
        const size_t want = size_t(std::min<uint64_t>(stretch_, fileSize_ - start_));
        stretch_ = std::min(stretch_ * 2, LongestStretch);
        while (held_ < want) {
            const ssize_t got = ::pread(handle_, buffer_.get() + held_, want - held_, off_t(start_ + held_));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failure_ = ArchiveFailure::CannotRead;
                return false;
            }
            if (got == 0) break;  // shorter than it was: cut while being read
            held_ += size_t(got);
        }
        if (held_ == 0) failure_ = ArchiveFailure::CutHeader;
        return held_ > 0;
    }

    int handle_;
    uint64_t fileSize_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t start_ = 0;  // file position of buffer_[0]
    size_t at_ = 0, held_ = 0;
    size_t stretch_ = FirstStretch;
    ArchiveFailure failure_ = ArchiveFailure::None;
};

ArchiveFailure Failed(ArchiveHeader& header, ArchiveFailure failure) {
    header.Entries.clear();
    header.Properties.clear();
    return failure;
}

}  // namespace

bool ArchiveHeader::HasTrailerRoom() const { return FileSize == DataEnd + TrailerBytes; }

ArchiveFailure ReadArchiveHeader(int handle, uint64_t fileSize, ArchiveHeader& header) {
    header = ArchiveHeader();
    header.FileSize = fileSize;
    HeaderBytes bytes(handle, fileSize);
    const auto failure = [&] {
        return Failed(header, bytes.Failure() == ArchiveFailure::None ? ArchiveFailure::CutHeader : bytes.Failure());
    };
    uint64_t dataBytes = 0;
    for (bool first = true;; first = false) {
        ArchiveEntry entry;
        if (!bytes.Text(entry.Name) || !bytes.Number(entry.Method) || !bytes.Number(entry.OriginalSize) ||
            !bytes.Number(entry.Reserved) || !bytes.Number(entry.TimeStamp) || !bytes.Number(entry.DataSize))
            return failure();
        if (entry.Name.empty()) {
            if (!first || entry.Method != MethodProperties) break;
            // The properties entry: its numbers say nothing; key and value
            // strings follow it up to an empty key.
            for (;;) {
                ArchiveProperty property;
                if (!bytes.Text(property.Key)) return failure();
                if (property.Key.empty()) break;
                if (!bytes.Text(property.Value)) return failure();
                header.Properties.push_back(std::move(property));
            }
            continue;
        }
        dataBytes += entry.DataSize;
        // Past the end already, however short the rest of the header.
        if (bytes.Position() + dataBytes > fileSize) return Failed(header, ArchiveFailure::DataPastEnd);
        header.Entries.push_back(std::move(entry));
    }
    header.DataStart = bytes.Position();
    header.DataEnd = header.DataStart + dataBytes;
    if (header.DataEnd > fileSize) return Failed(header, ArchiveFailure::DataPastEnd);
    uint64_t offset = header.DataStart;
    for (ArchiveEntry& entry : header.Entries) {
        entry.DataOffset = offset;
        offset += entry.DataSize;
    }
    return ArchiveFailure::None;
}
