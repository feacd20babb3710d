/*
 * Takes one level from the file to decoded pixels, with the decoding spread over the cores.
 * ReadLevelOfFile opens the file and checks its stamp, then hands over to ReadLevel, which opens a
 * LevelReader, takes an array from the pool and decodes into it band by band. The bands share that
 * array and one flag that stops the work. A null result comes with its reason in `failure`.
 */
#include "library/LevelReading.h"

#include <atomic>

#include "library/TopLevelReading.h"
#include "platform/ParallelBands.h"

namespace {

// Read access; the sharing bits have no meaning on this platform.
constexpr uint8_t ReadAccess = 0x30;

}  // namespace

// Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
// callers may hold the reference.
const BandRunner& EveryCore() {
    static const BandRunner runner = [](uint32_t count, uint32_t minBand,
                                        const std::function<void(uint32_t, uint32_t)>& work) {
        RunInBands(count, minBand, work);
    };
    return runner;
}

const char* LevelReadFailureText(LevelReadFailure failure) {
    switch (failure) {
        case LevelReadFailure::None: return "";
        case LevelReadFailure::NoSuchLevel: return "no such level";
        case LevelReadFailure::FileChanged: return "file changed on disk";
        case LevelReadFailure::Unreadable: return "cannot read the level";
        case LevelReadFailure::BadStream: return "broken LZO stream";
        case LevelReadFailure::OutOfMemory: return "out of memory";
        case LevelReadFailure::Dropped: return "no longer wanted";
    }
    return "";
}

LevelReadFailure FailureOf(LevelStatus status) {
    switch (status) {
        case LevelStatus::Ready: return LevelReadFailure::None;
        case LevelStatus::NotReadable: return LevelReadFailure::Unreadable;
        case LevelStatus::BadStream: return LevelReadFailure::BadStream;
        case LevelStatus::OutOfMemory: return LevelReadFailure::OutOfMemory;
    }
    // Reached just for a value outside the enum, which counts as unreadable.
    return LevelReadFailure::Unreadable;
}

std::unique_ptr<unMipmap> ReadLevel(const unFile& file, const unTexture& header, const LevelRecord& level,
                                    BufferPool& pool, LevelReadFailure& failure, const StillWanted& stillWanted) {
    LevelReader reader;
    // This also sets `failure` to None, which is what it still holds when the level is returned.
    failure = FailureOf(reader.Open(file, header, level));
    if (failure != LevelReadFailure::None) return nullptr;
    const size_t pixelBytes = LevelPixelBytes(level);
    // One flag both picks the zeroed buffer and tells DecodeInto about it, so the two must stay in
    // step.
    const bool zeroed = DecodesIntoZeros(reader.Shape(), level);
    std::unique_ptr<uint8_t[]> pixels = (zeroed ? pool.AcquireZeroed(pixelBytes) : pool.Acquire(pixelBytes)).Data;
    if (!pixels) {
        failure = LevelReadFailure::OutOfMemory;
        return nullptr;
    }
    // 16 DXT block rows: 64 pixel rows, 1 MiB of a 4096-wide level per band.
    constexpr uint32_t MinBandUnits = 16;
    // Once set it stays set, and later bands return without asking again. Relaxed order is enough
    // inside the bands because the flag guards no other data.
    std::atomic<bool> dropped{false};
    EveryCore()(reader.Shape().Units, MinBandUnits, [&](uint32_t begin, uint32_t end) {
        if (dropped.load(std::memory_order_relaxed)) return;
        // An empty function means the level is always wanted; calling it would throw.
        if (stillWanted && !stillWanted()) {
            dropped.store(true, std::memory_order_relaxed);
            return;
        }
        reader.DecodeInto(pixels.get(), begin, end, zeroed);
    });
    // One refusal discards the whole level, even if other bands were decoded; the array is freed
    // on return.
    if (dropped.load()) {
        failure = LevelReadFailure::Dropped;
        return nullptr;
    }
    auto mip = std::make_unique<unMipmap>();
    mip->Width = level.Width;
    mip->Height = level.Height;
    mip->Data = std::move(pixels);
    return mip;
}

std::unique_ptr<unMipmap> ReadLevelOfFile(const std::string& path, const FileStamp& stamp, const unTexture& header,
                                          const LevelRecord& level, BufferPool& pool, LevelReadFailure& failure,
                                          const StillWanted& stillWanted) {
    // Set beforehand so that each test below can simply return null; ReadLevel overwrites it.
    failure = LevelReadFailure::FileChanged;
    unFile file;
    FileStamp now;
    // The stamp is taken from the open handle, not the path, so it describes the very file that is
    // read even if the path is replaced meanwhile.
    if (!file.OpenExisting(path, ReadAccess) || !StampOfHandle(file.Handle, now) || !(now == stamp)) return nullptr;
    return ReadLevel(file, header, level, pool, failure, stillWanted);
}
