// ruvoruraz-cli: a thumbnail against decoding the texture's top level, a
// parallel export against the same export on one job, and what files that
// claim far more than they hold cost.
//
// Every output is checked before it is timed, against the plain decode: the
// codec's LoadLevel of the level on one thread (scaled by AreaScale for a
// thumbnail, written out by hand as TGA and BMP rows, or encoded in memory
// by the same PNG encoder for a PNG), so a benchmark never times a wrong
// answer.
//
// Thumbnails (in process): "make_thumbnail" is the picture alone
// (MakeThumbnail: level choice, decode, area scaling), "thumbnail_png" the
// picture and its PNG in memory, "thumbnail" the whole command, whose file
// is synced to disk before it takes its name; "thumbnail_process" the real
// binary, a fresh process per run (loading its libraries included), and
// "process_start" the same binary printing its help: what every run costs
// before it reads a byte. The reference reads the top level's stored bytes
// (an LZO level's stream, expanded) and decodes them in bands on every core
// into a whole 64 MiB picture, as the viewer loads a level. MakeThumbnail
// instead reads, decodes and scales a few block rows at a time in cache. The
// reference's buffers stay on the heap (mallopt), so it pays no first touch
// of fresh pages.
//
// Export (a fresh process per run, as a user runs it): the real binary on a
// folder of 64 DXT5 textures of 1024 x 1024, into an emptied --out folder on
// disk and in memory (tmpfs), with -j 1 and with -j one per core; and a
// 4096 x 4096 DXT5 picture stored as one lzo1x_999 stream, to each format.
//
// Hostile files (a fresh process per run, outputs in memory): files under
// 2 KB whose one level claims 16384 x 16384 pixels, 1 GiB decoded; their
// thumbnail and their export to each format, timed, with the process's peak
// resident memory (wait4's ru_maxrss) beside it.
//
// Hostile pictures (a fresh process per run): files under 128 bytes whose
// headers claim 16384 x 16384 pixels, refused by encode, with the peak
// memory beside the time; and a valid flat 1-bit PNG of 8192 x 8192 (a few
// KB; 256 MiB as BGRA), encoded with every level, its peak memory as a
// multiple of the picture's BGRA (peak_per_picture; at most 2 + 64 MiB's
// share is the aim).
#include <lzo/lzo1x.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "bench/Picture.h"
#include "codec/LevelLoader.h"
#include "codec/LevelReader.h"
#include "codec/unFile.h"
#include "codec/unTextureLoader.h"
#include "export/CompressedPngWriter.h"
#include "export/PngWriter.h"
#include "export/cli/TextureConverter.h"
#include "library/LevelReading.h"
#include "library/ThumbnailMaker.h"
#include "platform/ParallelBands.h"
#include "tools/encoder/DxtBlockEncoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int ExportTextures = 64;
constexpr int ExportSide = 1024;
constexpr int LzoSide = 4096;
constexpr int HostileSide = 16384;
constexpr int ThumbnailSide = 256;
const char* const Formats[] = {"tga", "bmp", "png"};

struct Inputs {
    std::string Folder;
    std::string Chain;   // 4096 x 4092 DXT5 with every level down to 1 x 1
    std::string Single;  // the same size, top level alone
    std::string Lzo;     // 4096 x 4096 DXT5 picture, one lzo1x_999 stream, no mips
    std::string ExportFolder;
    std::string OutFolder;
    std::string Memory;                                                // a scratch folder in tmpfs
    std::vector<std::pair<std::string, std::string>> Hostile;          // name, path
    std::vector<std::pair<std::string, std::string>> HostilePictures;  // name, path
    std::string OneBitPicture;
};

Inputs inputs;

[[noreturn]] void Stop(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    std::exit(1);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Stop("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- inputs -------------------------------------------------------------

void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// Type (or a palette of `paletteSize` grey entries), no tags, one level
// record with its stored bytes, the end record.
Bytes OneLevelFile(uint16_t type, uint32_t widthField, uint32_t height, const Bytes& stored, int paletteSize = 0) {
    Bytes file;
    if (paletteSize > 0) {
        Put16(file, uint32_t(paletteSize));
        for (int i = 0; i < paletteSize * 3; ++i) file.push_back(uint8_t(i / 3));
        Put16(file, 0);
    } else {
        Put16(file, type);
    }
    Put16(file, 0);
    Put16(file, widthField);
    Put16(file, height);
    file.insert(file.end(), {uint8_t(stored.size()), uint8_t(stored.size() >> 8), uint8_t(stored.size() >> 16)});
    file.insert(file.end(), stored.begin(), stored.end());
    Put16(file, 0);
    file.resize(std::max<size_t>(file.size(), 32), 0);
    return file;
}

// The procedural picture as DXT5 blocks in one lzo1x_999 stream: a level
// of 16 MiB, one byte more than its 24-bit size field could state plain.
void WriteLzoPicture(const std::string& path) {
    const Bytes rgba = MakePictureRgba(LzoSide, LzoSide);
    sample_encoder::BgraImage image(LzoSide, LzoSide);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        image.Pixels[i * 4] = rgba[i * 4 + 2];
        image.Pixels[i * 4 + 1] = rgba[i * 4 + 1];
        image.Pixels[i * 4 + 2] = rgba[i * 4];
        image.Pixels[i * 4 + 3] = rgba[i * 4 + 3];
    }
    const Bytes blocks = sample_encoder::EncodeDxt5(image, sample_encoder::DxtQuality::Fast);
    if (lzo_init() != LZO_E_OK) Stop("lzo_init");
    Bytes stream(blocks.size() + blocks.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    lzo_uint length = 0;
    if (lzo1x_999_compress(blocks.data(), blocks.size(), stream.data(), &length, work.data()) != LZO_E_OK)
        Stop("lzo1x_999_compress");
    stream.resize(length);
    if (stream.size() >= (size_t(1) << 24)) Stop("the LZO stream does not fit its 24-bit size");
    WriteFile(path, OneLevelFile(0xFF05, LzoSide | 0x8000, LzoSide, stream));
}

// An LZSS stream whose every item is a reference of 18 bytes: about 8.5
// bytes of pixels for each stored byte, as far as a stream reaches.
Bytes FarReachingStream(size_t bytes) {
    Bytes stream;
    while (stream.size() + 17 <= bytes) {
        stream.push_back(0);
        for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0xEE, 0xFF});
    }
    return stream;
}

void WriteHostileInputs() {
    const uint32_t side = HostileSide;
    Bytes junk(1000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 131 + 7);
    const struct {
        const char* Name;
        Bytes File;
    } files[] = {
        {"dxt1_nothing_stored", OneLevelFile(0xFF01, side, side, {})},
        {"dxt5_wrong_size", OneLevelFile(0xFF05, side, side, junk)},
        {"argb8888_few_bytes", OneLevelFile(0x8888, side, side, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 10})},
        {"palette_far_reaching", OneLevelFile(0, side, side, FarReachingStream(1000), 256)},
        {"argb4444_far_reaching", OneLevelFile(0x4444, side, side, FarReachingStream(1900))},
    };
    for (const auto& f : files) {
        if (f.File.size() >= 2048) Stop(std::string(f.Name) + " is not under 2 KB");
        const std::string path = inputs.Folder + "/" + f.Name + ".paa";
        WriteFile(path, f.File);
        inputs.Hostile.emplace_back(f.Name, path);
    }
}

constexpr uint32_t OneBitSide = 8192;

void PutBig32(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A PNG of one IDAT chunk; the reader checks no CRC, so none is made.
Bytes PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, const Bytes& data) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const Bytes& body) {
        PutBig32(png, uint32_t(body.size()));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        PutBig32(png, 0);
    };
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

void PutLittle(Bytes& b, uint32_t v, int bytes);

void WritePictureInputs() {
    const uint32_t side = HostileSide;
    Bytes tgaRuns = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(tgaRuns, side);
    Put16(tgaRuns, side);
    tgaRuns.insert(tgaRuns.end(), {24, 0x20});
    Bytes tga = tgaRuns;
    tga[2] = 2;
    tgaRuns.insert(tgaRuns.end(), {0xFF, 1, 2, 3});
    tga.resize(82, 7);
    Bytes bmp = {'B', 'M'};
    PutLittle(bmp, 118, 4);
    PutLittle(bmp, 0, 4);
    PutLittle(bmp, 54, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, side, 4);
    PutLittle(bmp, side, 4);
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 24, 2);
    bmp.resize(118, 9);
    const struct {
        const char* Name;
        Bytes File;
    } files[] = {
        {"rle.tga", tgaRuns},
        {"plain.tga", tga},
        {"claim.png", PngOf(side, side, 8, 2, Bytes(12, 0x78))},
        {"claim.bmp", bmp},
    };
    for (const auto& f : files) {
        const std::string path = inputs.Folder + "/" + f.Name;
        WriteFile(path, f.File);
        inputs.HostilePictures.emplace_back(f.Name, path);
    }
    Bytes rows;
    for (uint32_t y = 0; y < OneBitSide; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), OneBitSide / 8, 0xFF);
    }
    Bytes packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9) != Z_OK) Stop("zlib");
    packed.resize(packedSize);
    inputs.OneBitPicture = inputs.Folder + "/onebit.png";
    WriteFile(inputs.OneBitPicture, PngOf(OneBitSide, OneBitSide, 1, 0, packed));
}

void WriteInputs() {
    std::string pattern = (fs::temp_directory_path() / "ruvo-cli-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Stop("cannot make a scratch folder");
    inputs.Folder = pattern;
    inputs.Chain = inputs.Folder + "/chain.paa";
    inputs.Single = inputs.Folder + "/single.paa";
    inputs.Lzo = inputs.Folder + "/lzo.paa";
    WriteRandomDxt5MipChainFile(inputs.Chain, LargeDxt5Width, LargeDxt5Height, 0x1234567u);
    WriteRandomDxtFile(inputs.Single, 0xFF05, LargeDxt5Width, LargeDxt5Height, 0x1234567u);
    WriteLzoPicture(inputs.Lzo);
    inputs.ExportFolder = inputs.Folder + "/textures";
    inputs.OutFolder = inputs.Folder + "/out";
    fs::create_directories(inputs.ExportFolder);
    fs::create_directories(inputs.OutFolder);
    for (int i = 0; i < ExportTextures; ++i)
        WriteRandomDxtFile(inputs.ExportFolder + "/t" + std::to_string(i) + ".paa", 0xFF05, ExportSide, ExportSide,
                           0x9E3779B9u * uint32_t(i + 1));
    WriteHostileInputs();
    WritePictureInputs();
    inputs.Memory = fs::is_directory("/dev/shm") ? "/dev/shm/ruvo-cli-bench-" + std::to_string(::getpid())
                                                 : inputs.Folder + "/memory";
    fs::create_directories(inputs.Memory);

    // Each input is what it claims to be.
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory chain, single, lzo;
    // The loader takes the levels down to 4 x 3 (11 of them).
    if (!loader.LoadDirectory(inputs.Chain, chain) || chain.LevelCount != 11 || chain.Levels[4].Width != 256)
        Stop("the mip chain file does not read back as 11 levels");
    if (!loader.LoadDirectory(inputs.Single, single) || single.LevelCount != 1) Stop("the single-level file");
    if (!loader.LoadDirectory(inputs.Lzo, lzo) || lzo.LevelCount != 1 || lzo.Levels[0].Width != LzoSide ||
        lzo.Levels[0].Compression != LevelCompression::Lzo)
        Stop("the LZO file");
}

// ---- the plain decode, and outputs checked against it ---------------------

struct Decoded {
    int32_t Width = 0, Height = 0;
    std::unique_ptr<uint8_t[]> Bgra;
};

Decoded PlainDecode(const std::string& path, int32_t index) {
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    if (!loader.LoadDirectory(path, directory) || index >= directory.LevelCount) Stop("cannot read " + path);
    unMipmap level;
    if (LoadLevel(path, directory, index, level) != LevelLoad::Loaded) Stop("cannot decode " + path);
    return {level.Width, level.Height, std::move(level.Data)};
}

// The thumbnail from its definition: the level ThumbnailLevel chooses,
// decoded plainly and scaled by AreaScale.
Thumbnail ExpectedThumbnail(const std::string& path) {
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    if (!loader.LoadDirectory(path, directory)) Stop("cannot read " + path);
    const Decoded level = PlainDecode(path, ThumbnailLevel(directory, ThumbnailSide));
    Thumbnail thumbnail;
    ThumbnailSize(level.Width, level.Height, ThumbnailSide, thumbnail.Width, thumbnail.Height);
    thumbnail.Bgra.resize(size_t(thumbnail.Width) * thumbnail.Height * 4);
    AreaScale(level.Bgra.get(), level.Width, level.Height, thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data());
    return thumbnail;
}

Bytes PngOf(const Thumbnail& thumbnail) {
    Bytes png;
    EncodePng(thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data(), [&](const void* data, size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    });
    return png;
}

// The thumbnail's PNG as the command must write it, made once per input.
const Bytes& ExpectedThumbnailPng(const std::string& path) {
    static std::map<std::string, Bytes> made;
    auto& png = made[path];
    if (png.empty()) png = PngOf(ExpectedThumbnail(path));
    return png;
}

// Compares a file with bytes given piece by piece, without holding it.
class FileComparison {
public:
    explicit FileComparison(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_) Stop("no output at " + path);
    }
    void Expect(const uint8_t* bytes, size_t size) {
        buffer_.resize(size);
        if (size && (!in_.read(reinterpret_cast<char*>(buffer_.data()), std::streamsize(size)) ||
                     std::memcmp(buffer_.data(), bytes, size) != 0))
            same_ = false;
    }
    bool Same() { return same_ && in_.peek() == std::char_traits<char>::eof(); }

private:
    std::ifstream in_;
    Bytes buffer_;
    bool same_ = true;
};

void PutLittle(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The export of `level` in `format` at `path` is byte for byte what the
// plain decode gives: TGA and BMP rows written out by hand, PNG by the same
// encoder from the whole decoded level in memory.
void CheckExport(const std::string& path, const std::string& format, const Decoded& level) {
    FileComparison file(path);
    const size_t rowBytes = size_t(level.Width) * 4;
    if (format == "tga") {
        Bytes header(18, 0);
        header[2] = 2;
        header[12] = uint8_t(level.Width), header[13] = uint8_t(level.Width >> 8);
        header[14] = uint8_t(level.Height), header[15] = uint8_t(level.Height >> 8), header[16] = 32;
        file.Expect(header.data(), header.size());
        for (int32_t y = level.Height - 1; y >= 0; --y) file.Expect(level.Bgra.get() + size_t(y) * rowBytes, rowBytes);
    } else if (format == "bmp") {
        const uint32_t stride = (uint32_t(level.Width) * 3 + 3) / 4 * 4, pixels = stride * uint32_t(level.Height);
        Bytes header = {'B', 'M'};
        PutLittle(header, 54 + pixels, 4), PutLittle(header, 0, 4), PutLittle(header, 54, 4), PutLittle(header, 40, 4);
        PutLittle(header, uint32_t(level.Width), 4), PutLittle(header, uint32_t(level.Height), 4);
        PutLittle(header, 1, 2), PutLittle(header, 24, 2), PutLittle(header, 0, 4), PutLittle(header, pixels, 4);
        PutLittle(header, 3937, 4), PutLittle(header, 3937, 4), PutLittle(header, 0, 4), PutLittle(header, 0, 4);
        file.Expect(header.data(), header.size());
        Bytes row(stride, 0);
        for (int32_t y = level.Height - 1; y >= 0; --y) {
            const uint8_t* p = level.Bgra.get() + size_t(y) * rowBytes;
            for (int32_t x = 0; x < level.Width; ++x) std::memcpy(&row[size_t(x) * 3], p + size_t(x) * 4, 3);
            file.Expect(row.data(), row.size());
        }
    } else {
        PictureInMemory picture(level.Width, level.Height, level.Bgra.get());
        if (EncodeCompressedPng(picture, [&](const void* data, size_t size) {
                file.Expect(static_cast<const uint8_t*>(data), size);
            }) != PngEncoding::Done)
            Stop("cannot encode the expected PNG");
    }
    if (!file.Same()) Stop(path + " is not the plain decode of its level");
}

// ---- running the binary -------------------------------------------------

struct ProcessRun {
    double Ms = 0;
    double PeakMiB = 0;  // the child's peak resident memory
};

// Starts the binary's runs from a small process of its own, forked before
// the benchmark holds any input: a child's peak resident memory counts the
// pages of the process it was forked from (the kernel keeps the high-water
// mark across exec), so the benchmark's own gigabytes would show in every
// run. Requests are argument lists, answered with the wall time and peak.
class Spawner {
public:
    void Start() {
        int requests[2], replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0) Stop("pipe");
        const pid_t pid = ::fork();
        if (pid < 0) Stop("fork");
        if (pid == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            Serve(requests[0], replies[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        to_ = requests[1];
        from_ = replies[0];
    }

    // Runs the binary with args; false unless it exited with 0.
    bool Run(const std::vector<std::string>& args, ProcessRun& run) {
        std::string request;
        for (const std::string& arg : args) request += arg + '\0';
        const uint64_t length = request.size();
        Reply reply{};
        if (!WriteAll(to_, &length, sizeof length) || !WriteAll(to_, request.data(), request.size()) ||
            !ReadAll(from_, &reply, sizeof reply))
            Stop("the spawner is gone");
        run = {reply.Ms, reply.PeakKiB / 1024.0};
        return reply.Succeeded;
    }

private:
    struct Reply {
        bool Succeeded;
        double Ms;
        double PeakKiB;
    };

    static bool WriteAll(int fd, const void* data, size_t size) {
        for (auto* p = static_cast<const char*>(data); size > 0;) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0) return false;
            p += n, size -= size_t(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, size_t size) {
        for (auto* p = static_cast<char*>(data); size > 0;) {
            const ssize_t n = ::read(fd, p, size);
            if (n <= 0) return false;
            p += n, size -= size_t(n);
        }
        return true;
    }

    static void Serve(int in, int out) {
        for (uint64_t length = 0; ReadAll(in, &length, sizeof length);) {
            std::string request(length, '\0');
            if (!ReadAll(in, request.data(), request.size())) return;
            std::vector<std::string> argv = {RUVO_CLI_PATH};
            for (size_t at = 0; at < request.size();) {
                const size_t end = request.find('\0', at);
                argv.push_back(request.substr(at, end - at));
                at = end + 1;
            }
            std::vector<char*> pointers;
            for (std::string& arg : argv) pointers.push_back(arg.data());
            pointers.push_back(nullptr);
            const auto start = std::chrono::steady_clock::now();
            const pid_t child = ::fork();
            if (child == 0) {
                if (!std::freopen("/dev/null", "w", stdout)) ::_exit(100);
                ::execv(pointers[0], pointers.data());
                ::_exit(101);
            }
            int status = 0;
            rusage usage{};
            const bool waited = child > 0 && ::wait4(child, &status, 0, &usage) == child;
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            const Reply reply{waited && WIFEXITED(status) && WEXITSTATUS(status) == 0, elapsed.count(),
                              double(usage.ru_maxrss)};
            if (!WriteAll(out, &reply, sizeof reply)) return;
        }
    }

    int to_ = -1, from_ = -1;
};

Spawner spawner;

// One run of the real binary in a fresh process, its output thrown away;
// stops the benchmark unless it exits with 0.
ProcessRun RunCli(const std::vector<std::string>& args) {
    ProcessRun run;
    if (!spawner.Run(args, run)) Stop("ruvoruraz-cli " + args.front() + " " + args.back() + " failed");
    return run;
}

// A fresh-process benchmark: each run timed by hand (manual time) with the
// highest peak memory of its runs as a counter; `between` runs untimed
// before each run.
void TimeProcess(benchmark::State& state, const std::vector<std::string>& args,
                 const std::function<void()>& between = {}) {
    double peak = 0;
    for (auto _ : state) {
        if (between) between();
        const ProcessRun run = RunCli(args);
        state.SetIterationTime(run.Ms / 1000.0);
        peak = std::max(peak, run.PeakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

// ---- thumbnails ---------------------------------------------------------

// Reads the top level's stored bytes and decodes them in bands: what
// MakeThumbnail does for the level it chooses, here for level 0.
void DecodeTopLevel(benchmark::State& state, const std::string& path) {
    const Decoded expected = PlainDecode(path, 0);
    const size_t bytes = size_t(expected.Width) * expected.Height * 4;
    bool checked = false;
    for (auto _ : state) {
        unTextureLoader loader;
        loader.CreateMissing = false;
        TextureDirectory directory;
        if (!loader.LoadDirectory(path, directory)) Stop("cannot read " + path);
        const LevelRecord& level = directory.Levels[0];
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(level.Width) * level.Height * 4]);
        unFile file;
        if (!file.OpenExisting(path, 0x30) ||
            ReadLevelInto(file, directory.Header, level, pixels.get(), EveryCore()) != LevelStatus::Ready)
            Stop("cannot read the top level of " + path);
        if (!checked) {
            state.PauseTiming();
            if (std::memcmp(pixels.get(), expected.Bgra.get(), bytes) != 0) Stop("the reference decode of " + path);
            checked = true;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(pixels[0]);
    }
}

void MakeThumbnailOnly(benchmark::State& state, const std::string& path) {
    const Thumbnail expected = ExpectedThumbnail(path);
    Thumbnail first;
    if (MakeThumbnail(path, ThumbnailSide, first) != ThumbnailFailure::None || first.Width != expected.Width ||
        first.Height != expected.Height || first.Bgra != expected.Bgra)
        Stop("the thumbnail of " + path + " is not its plain decode scaled");
    for (auto _ : state) {
        Thumbnail thumbnail;
        if (MakeThumbnail(path, ThumbnailSide, thumbnail) != ThumbnailFailure::None) Stop("no thumbnail of " + path);
        benchmark::DoNotOptimize(thumbnail.Bgra.data());
    }
}

// The picture and its PNG in memory: the command's work short of the file.
void ThumbnailPng(benchmark::State& state, const std::string& path) {
    const Bytes& expected = ExpectedThumbnailPng(path);
    Bytes png;
    bool checked = false;
    for (auto _ : state) {
        Thumbnail thumbnail;
        if (MakeThumbnail(path, ThumbnailSide, thumbnail) != ThumbnailFailure::None) Stop("no thumbnail of " + path);
        png.clear();
        EncodePng(thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data(), [&](const void* data, size_t size) {
            png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        });
        if (!checked && png != expected) Stop("the thumbnail PNG of " + path);
        checked = true;
        benchmark::DoNotOptimize(png.data());
    }
}

void ThumbnailCommand(benchmark::State& state, const std::string& path) {
    const std::string output = inputs.Folder + "/thumbnail.png";
    const auto run = [&] {
        std::ostringstream out, err;
        if (RunConverter({"thumbnail", "-s", "256", path, output}, out, err, false) != ConverterExit::Success)
            Stop("thumbnail failed: " + err.str());
    };
    run();
    if (ReadFile(output) != ExpectedThumbnailPng(path)) Stop("the thumbnail command's file for " + path);
    for (auto _ : state) run();
}

void ThumbnailProcess(benchmark::State& state, const std::string& path) {
    const std::string output = inputs.Folder + "/thumbnail.png";
    fs::remove(output);
    RunCli({"thumbnail", path, output});
    if (ReadFile(output) != ExpectedThumbnailPng(path)) Stop("the thumbnail process's file for " + path);
    TimeProcess(state, {"thumbnail", path, output});
}

void ProcessStart(benchmark::State& state) { TimeProcess(state, {"--help"}); }

// ---- exports ------------------------------------------------------------

void ExportFolder(benchmark::State& state, unsigned jobs, const std::string& outFolder) {
    const auto emptied = [&] {
        fs::remove_all(outFolder);
        fs::create_directories(outFolder);
        ::sync();  // the last run's writes are not this run's to flush
    };
    const std::vector<std::string> args = {"export", "-j",      std::to_string(jobs),
                                           "--out",  outFolder, inputs.ExportFolder};
    emptied();
    RunCli(args);
    for (int i = 0; i < ExportTextures; ++i) {
        const std::string name = std::string("t").append(std::to_string(i));
        CheckExport(outFolder + "/" + name + ".tga", "tga", PlainDecode(inputs.ExportFolder + "/" + name + ".paa", 0));
    }
    TimeProcess(state, args, emptied);
    fs::remove_all(outFolder);
    state.counters["textures_per_s"] =
        benchmark::Counter(double(ExportTextures) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One texture's top level to one format in tmpfs, checked once.
void ExportOne(benchmark::State& state, const std::string& path, const std::string& format, const Decoded* level) {
    const std::string output = inputs.Memory + "/" + fs::path(path).stem().string() + "." + format;
    const std::vector<std::string> args = {"export", "-f", format, "-o", inputs.Memory, path};
    if (level) {
        RunCli(args);
        CheckExport(output, format, *level);
    }
    TimeProcess(state, args, [&] { fs::remove(output); });
    fs::remove(output);
}

// Checks a hostile file's thumbnail and exports against its plain decode
// (1 GiB), once, before the first of its benchmarks is timed.
void CheckHostileOutputs(const std::string& path) {
    static std::set<std::string> checked;
    if (!checked.insert(path).second) return;
    const std::string name = fs::path(path).stem().string();
    const std::string thumbnail = inputs.Memory + "/thumbnail.png";
    RunCli({"thumbnail", path, thumbnail});
    if (ReadFile(thumbnail) != ExpectedThumbnailPng(path)) Stop("the thumbnail of " + name);
    fs::remove(thumbnail);
    const Decoded level = PlainDecode(path, 0);
    for (const char* format : Formats) {
        const std::string output = inputs.Memory + "/" + name + "." + format;
        RunCli({"export", "-f", format, "-o", inputs.Memory, path});
        CheckExport(output, format, level);
        fs::remove(output);
    }
}

// The LZO picture's level, decoded once for the checks of its exports.
const Decoded& LzoLevel() {
    static const Decoded level = PlainDecode(inputs.Lzo, 0);
    return level;
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

class RatioReporter : public MedianTimeReporter {
public:
    RatioReporter() : MedianTimeReporter(Clock::Wall) {}

    void PrintSummary() const {
        std::printf("\n%-34s %12s %12s %10s %8s\n", "against decoding the top level", "measured ms", "reference ms",
                    "ratio", "target");
        const struct {
            const char *File, *Title, *Target;
        } files[] = {{"chain", "4096 x 4092 DXT5, full mip chain", "<= 0.10"},
                     {"single", "4096 x 4092 DXT5, top level only", "<= 1.50"},
                     {"lzo", "4096 x 4096 DXT5, one lzo1x_999 stream, no mips", "<= 2.00"}};
        const double start = Find("process_start");
        for (const auto& f : files) {
            const std::string file = f.File, reference = "reference_top_level_decode/" + file;
            std::printf("%s\n", f.Title);
            Row("  picture (MakeThumbnail)", "make_thumbnail/" + file, reference, "");
            Row("  picture + PNG in memory", "thumbnail_png/" + file, reference, f.Target);
            Row("  whole command, file synced", "thumbnail/" + file, reference, "");
            const double process = Find("thumbnail_process/" + file);
            if (process > 0 && start > 0)
                std::printf("  fresh process %.2f ms, of which %.2f ms is starting it (--help)\n", process, start);
        }
        for (const char* place : {"disk", "memory"}) {
            const double one = Find(std::string("export_") + place + "/j1");
            const double all = Find(std::string("export_") + place + "/jcores");
            if (one > 0 && all > 0)
                std::printf("export into %-6s -j %u vs -j 1    %12.1f %12.1f %9.2fx  speed-up (target >= %.2fx)\n",
                            place, Cores(), all, one, one / all, 0.8 * Cores());
        }

        const double base = Counter("process_start", "peak_MiB");
        std::printf("\nfresh process, outputs in tmpfs: ms / peak resident MiB (process start: %.1f MiB)\n", base);
        std::printf("%-24s %16s %16s %16s %16s\n", "", "thumbnail", "export tga", "export bmp", "export png");
        const auto cell = [&](const std::string& name) {
            const double ms = Find(name), peak = Counter(name, "peak_MiB");
            char text[32] = "";
            if (ms > 0) std::snprintf(text, sizeof text, "%7.1f / %6.1f", ms, peak);
            return std::string(text);
        };
        for (const auto& [name, path] : inputs.Hostile)
            std::printf("%-24s %16s %16s %16s %16s\n", name.c_str(), cell("hostile_thumbnail/" + name).c_str(),
                        cell("hostile_export_tga/" + name).c_str(), cell("hostile_export_bmp/" + name).c_str(),
                        cell("hostile_export_png/" + name).c_str());
        std::printf("%-24s %16s %16s %16s %16s\n", "4096 x 4096 DXT5 (LZO)", cell("thumbnail_process/lzo").c_str(),
                    cell("export_tga/lzo").c_str(), cell("export_bmp/lzo").c_str(), cell("export_png/lzo").c_str());
        std::printf("peak above the process start, against the decoded level (target <= 1.10):\n");
        for (const char* format : Formats) {
            double worst = 0;
            for (const auto& [name, path] : inputs.Hostile)
                worst = std::max(worst, Counter(std::string("hostile_export_") + format + "/" + name, "peak_MiB"));
            const double lzo = Counter(std::string("export_") + format + "/lzo", "peak_MiB");
            std::printf("  %s: hostile files at most %.4f x 1024 MiB, 4096 x 4096 %.3f x 64 MiB\n", format,
                        (worst - base) / 1024.0, (lzo - base) / 64.0);
        }
    }

private:
    void Row(const char* label, const std::string& measured, const std::string& reference, const char* target) const {
        const double m = Find(measured), r = Find(reference);
        if (m > 0 && r > 0) std::printf("%-34s %12.2f %12.2f %10.3f %8s\n", label, m, r, m / r, target);
    }
};

}  // namespace

// ---- pictures -----------------------------------------------------------

// encode of a picture that must be refused: each run timed by hand, with
// its peak memory.
void EncodeRefused(benchmark::State& state, const std::string& path) {
    double peak = 0;
    for (auto _ : state) {
        ProcessRun run;
        if (spawner.Run({"encode", "-y", "--out", inputs.Memory, path}, run)) Stop(path + " was encoded");
        state.SetIterationTime(run.Ms / 1000.0);
        peak = std::max(peak, run.PeakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

void EncodeOneBit(benchmark::State& state) {
    TimeProcess(state, {"encode", "-y", "--out", inputs.Memory, inputs.OneBitPicture});
    const double picture = double(OneBitSide) * OneBitSide * 4 / (1 << 20);
    state.counters["picture_MiB"] = picture;
    state.counters["peak_per_picture"] = state.counters["peak_MiB"] / picture;
}

int main(int argc, char** argv) {
    // Freed level buffers stay on the heap for the next run.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    spawner.Start();
    WriteInputs();
    const auto add = [](const std::string& name, auto run) {
        return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    const auto addProcess = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    for (const auto& [name, path] :
         {std::pair{"chain", inputs.Chain}, std::pair{"single", inputs.Single}, std::pair{"lzo", inputs.Lzo}}) {
        const std::string file = path, suffix = std::string("/") + name;
        add("reference_top_level_decode" + suffix, [file](benchmark::State& s) { DecodeTopLevel(s, file); });
        add("make_thumbnail" + suffix, [file](benchmark::State& s) { MakeThumbnailOnly(s, file); });
        add("thumbnail_png" + suffix, [file](benchmark::State& s) { ThumbnailPng(s, file); });
        add("thumbnail" + suffix, [file](benchmark::State& s) { ThumbnailCommand(s, file); });
        addProcess("thumbnail_process" + suffix, [file](benchmark::State& s) { ThumbnailProcess(s, file); });
    }
    addProcess("process_start", ProcessStart);
    // Into the scratch folder on disk (each file synced, as always), and into
    // memory (tmpfs), where the sync costs nothing and the work is all CPU.
    for (const auto& [place, folder] :
         {std::pair{"disk", inputs.OutFolder}, std::pair{"memory", inputs.Memory + "/textures"}}) {
        const std::string out = folder, prefix = std::string("export_") + place;
        addProcess(prefix + "/j1", [out](benchmark::State& s) { ExportFolder(s, 1, out); });
        addProcess(prefix + "/jcores", [out](benchmark::State& s) { ExportFolder(s, Cores(), out); });
    }
    for (const char* format : Formats) {
        const std::string f = format;
        addProcess("export_" + f + "/lzo", [f](benchmark::State& s) { ExportOne(s, inputs.Lzo, f, &LzoLevel()); });
    }
    for (const auto& [name, path] : inputs.Hostile) {
        const std::string file = path;
        addProcess("hostile_thumbnail/" + name, [file](benchmark::State& s) {
            CheckHostileOutputs(file);
            const std::string output = inputs.Memory + "/hostile.png";
            TimeProcess(s, {"thumbnail", file, output}, [output] { fs::remove(output); });
        });
        for (const char* format : Formats) {
            const std::string f = format;
            addProcess("hostile_export_" + f + "/" + name, [file, f](benchmark::State& s) {
                CheckHostileOutputs(file);
                ExportOne(s, file, f, nullptr);
            });
        }
    }
    for (const auto& [name, path] : inputs.HostilePictures) {
        const std::string file = path;
        addProcess("hostile_encode/" + name, [file](benchmark::State& s) { EncodeRefused(s, file); });
    }
    addProcess("encode_flat_1bit_png/8192", EncodeOneBit);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(inputs.Folder, ignored);
    fs::remove_all(inputs.Memory, ignored);
    return 0;
}
