// Writes the sample textures into a folder: make_samples <folder>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/samples/SampleCatalogue.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        for (const std::string& path : sample_pictures::WriteSamples(argv[1]))
            std::printf("%s (%ju bytes)\n", path.c_str(), std::uintmax_t(std::filesystem::file_size(path)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
