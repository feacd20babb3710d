// ruvoruraz-cli's command line: arbitrary options, values and paths, run in
// a scratch folder of a few textures, links and oddities. Every path the
// converter can be given is relative and inside that folder (no '/' at the
// start, no ".."), so it never writes anywhere else; what a run writes is
// removed before the next.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/PngWriter.h"
#include "export/cli/TextureConverter.h"
#include "tests/export/fixtures/TextureBytes.h"

namespace {

namespace fs = std::filesystem;
using namespace export_test;

// Arguments a byte from 1 to 0x1F stands for (word b - 1): the commands,
// options and values the converter knows, and the paths of the scratch
// folder. An empty argument is two 0 bytes in a row.
const char* const Words[] = {
    "info",     "export",       "--format",  "-f",      "--format=png", "--format=bmp", "tga",        "bmp",
    "png",      "PNG",          "gif",       "--out",   "-o",           "--out=out",    "out",        "--",
    "--help",   "-h",           "--version", "a.paa",   "sub",          "sub/b.pac",    "sub/deeper", "missing.paa",
    "link.paa", "dangling.paa", "png.paa",   "dir.paa", "empty.paa",    "nolevel.paa",  ".",
};
constexpr size_t WordCount = sizeof Words / sizeof Words[0];

// More words, for an argument that starts with 0x7F: its second byte picks
// one (an argument of 0x7F alone, or with any other second byte, stays as it is).
const char* const MoreWords[] = {
    "thumbnail",
    "-s",
    "--size=64",
    "1",
    "256",
    "0",
    "out.png",
    "out.paa",
    "a.tga",
    "--mip",
    "all",
    "--mip=1",
    "9",
    "-j",
    "-j1",
    "-j3",
    "--jobs=2",
    "--json",
    // encode, its options and pictures (named so that no output lands on a file at rest).
    "encode",
    "--mips",
    "--mips=2",
    "--pow2",
    "--alpha-coverage",
    "--normal-map",
    "--ext",
    "pac",
    "-y",
    "--format=dxt1",
    "argb8888",
    "ia88",
    "auto",
    "pic.png",
    "art.tga",
    "odd.png",
    "cut.png",
    "sub/pics",
    // The naming rules (after the others, so that earlier inputs keep their words).
    "--type",
    "nohq",
    "--type=dt",
    "--list-types",
    "--rules",
    "rules.txt",
    "wall_nof.png",
};
constexpr size_t MoreWordCount = sizeof MoreWords / sizeof MoreWords[0];

// The scratch folder, made once per process, and what it holds at rest.
class Scratch {
public:
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/ruvo-fuzz-cli-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        Write("a.paa", Argb8888Texture(3, 2, DistinctBgra(3, 2)));
        Write("sub/b.pac", Argb8888Texture(2, 2, DistinctBgra(2, 2)));
        Write("sub/deeper/c.PAA", Argb8888Texture(1, 3, DistinctBgra(1, 3)));
        Write("png.paa", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
                          0,    0,   0,   1,   0,    0,    0,    1,    8, 6, 0, 0,    0,   0,   0,   0});
        Write("empty.paa", {});
        Write("pic.png", Png(4, 4));
        Write("odd.png", Png(3, 5));
        Bytes cut = Png(8, 8);
        cut.resize(cut.size() / 2);
        Write("cut.png", cut);
        Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 2, 0, 32, 0x28};
        const Bytes bgra = DistinctBgra(8, 2);
        tga.insert(tga.end(), bgra.begin(), bgra.end());
        Write("art.tga", tga);
        Write("sub/pics/p.png", Png(2, 2));
        Write("wall_nof.png", Png(8, 8));
        const std::string rules = "nof fade=grey format=argb4444 desc=faded\nno space=linear\n";
        Write("rules.txt", Bytes(rules.begin(), rules.end()));
        Write("nolevel.paa", TextureWithoutLevel());
        fs::create_directories(root_ / "dir.paa");
        fs::create_directories(root_ / "out");
        fs::create_symlink("a.paa", root_ / "link.paa");
        fs::create_symlink("nowhere.paa", root_ / "dangling.paa");
        fs::create_directory_symlink(".", root_ / "sub" / "loop");
        for (const auto& entry : fs::recursive_directory_iterator(root_)) atRest_.insert(entry.path());
        if (::chdir(root_.c_str()) != 0) std::abort();
    }

    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Removes whatever a run added; the converter never changes what was there.
    void Restore() const {
        std::vector<fs::path> added;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (!atRest_.count(entry.path())) added.push_back(entry.path());
        for (const fs::path& path : added) fs::remove_all(path);
    }

private:
    static Bytes Png(int32_t w, int32_t h) {
        Bytes png;
        const Bytes bgra = DistinctBgra(w, h);
        EncodePng(w, h, bgra.data(), [&](const void* data, size_t size) {
            png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        });
        return png;
    }

    void Write(const std::string& name, const Bytes& bytes) const {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream out(root_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path root_;
    std::set<fs::path> atRest_;
};

// Arguments are separated by 0 bytes; one that starts with a byte below
// 0x20 is a word of the list (0x7F and a small byte: of the second list),
// any other is taken as it is unless it could name something outside the
// scratch folder. Paths resolve against the
// scratch folder, the working directory from the first run on: give the
// fuzzer absolute corpus and artifact paths.
std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= size && args.size() < 12; ++i) {
        if (i < size && data[i] != 0) continue;
        std::string arg(reinterpret_cast<const char*>(data + start), i - start);
        start = i + 1;
        if (!arg.empty() && static_cast<unsigned char>(arg[0]) < 0x20) {
            args.push_back(Words[(static_cast<unsigned char>(arg[0]) - 1) % WordCount]);
            continue;
        }
        if (arg.size() >= 2 && arg[0] == 0x7F && static_cast<unsigned char>(arg[1]) < MoreWordCount) {
            args.push_back(MoreWords[static_cast<unsigned char>(arg[1])]);
            continue;
        }
        if (arg.find('/') != std::string::npos || arg.find("..") != std::string::npos) continue;
        args.push_back(arg);
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    std::ostringstream out, err;
    const int code = RunConverter(Arguments(data, size), out, err, false);
    if (code != ConverterExit::Success && code != ConverterExit::SomeFailed && code != ConverterExit::BadUsage)
        std::abort();
    // Every failure is reported, and a success reports none.
    if ((code == ConverterExit::Success) != err.str().empty()) std::abort();
    scratch.Restore();
    return 0;
}
