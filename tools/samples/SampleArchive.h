#pragma once
// The sample archive, samples/textures.pbo, made from three of the sample
// textures in `folder` as the game's tools write an archive: the properties
// entry, a compressed text file, a stored texture, a compressed one (LZSS),
// one in a subfolder, and the trailer. Byte for byte the same on every run.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace sample_archive {

constexpr const char* FileName = "textures.pbo";

inline archive_test::Bytes ReadSample(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return archive_test::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline archive_test::Bytes SampleArchiveBytes(const std::string& folder) {
    using namespace archive_test;
    const std::string config = "class CfgPatches { class samples { units[] = {}; }; };\n";
    const uint32_t stamp = 1704067200;  // 2024-01-01 00:00:00 UTC
    ArchivePlan plan;
    plan.PropertyList = {{"prefix", "samples\\textures"}, {"product", "vorel"}, {"version", "1"}};
    plan.Entries = {
        Entry("config.cpp", Bytes(config.begin(), config.end()), true, stamp),
        Entry("textures\\checker_dxt1_lzo.paa", ReadSample(folder + "/checker_dxt1_lzo.paa"), false, stamp),
        Entry("textures\\colourfield_argb4444.paa", ReadSample(folder + "/colourfield_argb4444.paa"), true, stamp),
        Entry("textures\\ui\\glass_palette.pac", ReadSample(folder + "/glass_palette.pac"), false, stamp)};
    return ArchiveBytes(plan);
}

}  // namespace sample_archive
