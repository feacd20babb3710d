// Writes the sample archive beside the sample textures it holds:
// make_sample_archive <samples folder> (tools/samples/SampleArchive.h).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/samples/SampleArchive.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <samples folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::string folder = argv[1];
        const archive_test::Bytes bytes = sample_archive::SampleArchiveBytes(folder);
        const std::string path = folder + "/" + sample_archive::FileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
