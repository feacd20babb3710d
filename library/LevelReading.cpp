#include "library/LevelReading.h"

#include <new>

#include "platform/ParallelBands.h"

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
    return LevelReadFailure::Unreadable;
}

std::unique_ptr<unMipmap> ReadLevel(const unFile& file, const unTexture& header, const LevelRecord& level,
                                    LevelReadFailure& failure) {
    const size_t pixelBytes = size_t(level.Width) * size_t(level.Height) * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes ? pixelBytes : 1]);
    if (!pixels) {
        failure = LevelReadFailure::OutOfMemory;
        return nullptr;
    }
    failure = FailureOf(ReadLevelInto(file, header, level, pixels.get(), EveryCore()));
    if (failure != LevelReadFailure::None) return nullptr;
    auto mip = std::make_unique<unMipmap>();
    mip->Width = level.Width;
    mip->Height = level.Height;
    mip->Data = std::move(pixels);
    return mip;
}
