// Textures inside archives (.pbo) through the converter: list, extract, and
// entry paths in info, export and thumbnail; bad archives refused with
// nothing written for what is bad.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/cli/TextureConverter.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/StrictJson.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using archive_test::ArchiveBytes;
using archive_test::ArchivePlan;
using archive_test::Bytes;
using archive_test::Entry;
using export_test::ExpectedTga;
using export_test::ReadBytes;
using export_test::RunInProcess;

// Two textures of distinct pixels: 4 x 2 and 3 x 3.
const Bytes WallBgra = export_test::DistinctBgra(4, 2);
const Bytes RoofBgra = export_test::DistinctBgra(3, 3);
const Bytes Wall = export_test::Argb8888Texture(4, 2, WallBgra);
const Bytes Roof = export_test::Argb8888Texture(3, 3, RoofBgra);

// wall stored, roof compressed in a subfolder, and a text file.
ArchivePlan TwoTextures() {
    ArchivePlan plan;
    plan.PropertyList = {{"prefix", "ca\\data"}, {"product", "game"}};
    plan.Entries = {Entry("data\\wall.paa", Wall), Entry("config.cpp", Bytes(40, 'c'), true),
                    Entry("data\\roofs\\Roof.PAC", Roof, true)};
    return plan;
}

TEST(ArchiveCommands, EntriesExportWithTheirExactPixelsStoredOrCompressed) {
    TemporaryFolder folder;
    const std::string archive = folder.Write("ca.pbo", ArchiveBytes(TwoTextures()));
    std::filesystem::create_directory(folder.File("out"));
    // Any case, either separator.
    const auto run = RunInProcess(
        {"export", "--out", folder.File("out"), archive + "/DATA/Wall.paa", archive + "/data\\roofs/roof.pac"});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.out, folder.File("out/wall.tga") + "\n" + folder.File("out/Roof.tga") + "\n");
    EXPECT_EQ(ReadBytes(folder.File("out/wall.tga")), ExpectedTga(4, 2, WallBgra));
    EXPECT_EQ(ReadBytes(folder.File("out/Roof.tga")), ExpectedTga(3, 3, RoofBgra));
    // Without --out: beside the archive.
    const auto beside = RunInProcess({"export", archive + "/data/roofs/ROOF.pac"});
    EXPECT_EQ(beside.out, folder.File("Roof.tga") + "\n");
    EXPECT_EQ(ReadBytes(folder.File("Roof.tga")), ExpectedTga(3, 3, RoofBgra));
    const auto extracted = RunInProcess({"extract", archive + "/DATA/WALL.PAA"});
    EXPECT_EQ(extracted.out, folder.File("wall.paa") + "\n");
    EXPECT_EQ(ReadBytes(folder.File("wall.paa")), Wall);
}

TEST(ArchiveCommands, ThumbnailsOfEntriesAreThoseOfTheTexturesThemselves) {
    TemporaryFolder folder;
    const std::string archive = folder.Write("ca.pbo", ArchiveBytes(TwoTextures()));
    folder.Write("wall.paa", Wall);
    folder.Write("roof.pac", Roof);
    const struct {
        std::string entry, plain;
    } cases[] = {{archive + "/data/wall.paa", folder.File("wall.paa")},
                 {archive + "/data/roofs/roof.pac", folder.File("roof.pac")}};
    for (const auto& c : cases) {
        EXPECT_EQ(RunInProcess({"thumbnail", "-s", "2", c.entry, folder.File("entry.png")}).exitCode, 0) << c.entry;
        EXPECT_EQ(RunInProcess({"thumbnail", "-s", "2", c.plain, folder.File("plain.png")}).exitCode, 0) << c.plain;
        EXPECT_EQ(ReadBytes(folder.File("entry.png")), ReadBytes(folder.File("plain.png"))) << c.entry;
    }
    const auto missing = RunInProcess({"thumbnail", archive + "/data/none.paa", folder.File("none.png")});
    EXPECT_EQ(missing.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(missing.err, archive + "/data/none.paa: no such entry in the archive\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.png")));
}

TEST(ArchiveCommands, ListAsTextAndAsJsonReadBack) {
    TemporaryFolder folder;
    ArchivePlan plan = TwoTextures();
    plan.Entries.push_back(Entry("odd\\\xFF.paa", Wall));
    const std::string archive = folder.Write("ca.pbo", ArchiveBytes(plan));
    const Bytes bytes = ArchiveBytes(plan);

    const auto text = RunInProcess({"list", archive});
    EXPECT_EQ(text.exitCode, ConverterExit::Success) << text.err;
    const std::string roofStored = std::to_string(archive_test::EntryData(plan.Entries[2]).size());
    EXPECT_EQ(text.out, "data/wall.paa\tA8R8G8B8\t4x2\t1\t" + std::to_string(Wall.size()) +
                            "\n"
                            "data/roofs/Roof.PAC\tA8R8G8B8\t3x3\t1\t" +
                            roofStored +
                            "\tlzss\n"
                            "odd/\\377.paa\tA8R8G8B8\t4x2\t1\t" +
                            std::to_string(Wall.size()) + "\n");

    const auto json = RunInProcess({"list", "--json", "--all", "--verify", archive});
    EXPECT_EQ(json.exitCode, ConverterExit::Success) << json.err;
    ASSERT_FALSE(json.out.empty());
    EXPECT_EQ(json.out.back(), '\n');
    const ruvo_test::JsonValue object = ruvo_test::ReadStrictJson(json.out.substr(0, json.out.size() - 1));
    EXPECT_EQ(object["archive"].String(), archive);
    EXPECT_EQ(object["properties"]["prefix"].String(), "ca\\data");
    EXPECT_EQ(object["properties"]["product"].String(), "game");
    const ruvo_test::JsonValue& textures = object["textures"];
    ASSERT_EQ(textures.Items.size(), 3u);
    EXPECT_EQ(textures[1]["path"].String(), "data/roofs/Roof.PAC");
    EXPECT_EQ(textures[1]["format"].String(), "A8R8G8B8");
    EXPECT_EQ(textures[1]["width"].Integer(), 3);
    EXPECT_EQ(textures[1]["height"].Integer(), 3);
    EXPECT_EQ(textures[1]["levels"].Integer(), 1);
    EXPECT_EQ(textures[1]["storedBytes"].Integer(), std::stoll(roofStored));
    EXPECT_TRUE(textures[1]["compressed"].Boolean);
    EXPECT_FALSE(textures[0]["compressed"].Boolean);
    EXPECT_FALSE(textures[0].Has("pathHex"));
    EXPECT_EQ(textures[2]["path"].String(), "odd/\xEF\xBF\xBD.paa");
    EXPECT_EQ(textures[2]["pathHex"].String(), "6f64642fff2e706161");
    const ruvo_test::JsonValue& files = object["files"];
    ASSERT_EQ(files.Items.size(), 1u);
    EXPECT_EQ(files[0]["path"].String(), "config.cpp");
    EXPECT_EQ(files[0]["size"].Integer(), 40);
    EXPECT_TRUE(files[0]["compressed"].Boolean);
    EXPECT_EQ(object["checksum"].String(), "ok");

    // Without --all and --verify neither member is there; a changed byte
    // makes the checksum bad, and that is a failure.
    Bytes changed = bytes;
    changed[changed.size() - 30] ^= 1;
    const std::string bad = folder.Write("bad.pbo", changed);
    const auto plain = RunInProcess({"list", "--json", archive});
    const ruvo_test::JsonValue plainObject = ruvo_test::ReadStrictJson(plain.out);
    EXPECT_FALSE(plainObject.Has("files"));
    EXPECT_FALSE(plainObject.Has("checksum"));
    const auto verified = RunInProcess({"list", "--json", "--verify", bad});
    EXPECT_EQ(verified.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(verified.err, bad + ": checksum does not match\n");
    EXPECT_EQ(ruvo_test::ReadStrictJson(verified.out)["checksum"].String(), "bad");
}

TEST(ArchiveCommands, WholeArchivesExportAndExtractIntoTheirOwnFolderByteForByte) {
    TemporaryFolder folder;
    const std::string archive = folder.Write("ca.pbo", ArchiveBytes(TwoTextures()));
    const auto exported = RunInProcess({"export", archive});
    EXPECT_EQ(exported.exitCode, ConverterExit::Success) << exported.err;
    EXPECT_EQ(exported.out, folder.File("ca/data/wall.tga") + "\n" + folder.File("ca/data/roofs/Roof.tga") + "\n");
    EXPECT_EQ(ReadBytes(folder.File("ca/data/wall.tga")), ExpectedTga(4, 2, WallBgra));
    EXPECT_EQ(ReadBytes(folder.File("ca/data/roofs/Roof.tga")), ExpectedTga(3, 3, RoofBgra));

    const auto extracted = RunInProcess({"extract", archive});
    EXPECT_EQ(extracted.exitCode, ConverterExit::Success) << extracted.err;
    EXPECT_EQ(ReadBytes(folder.File("ca/data/wall.paa")), Wall);
    EXPECT_EQ(ReadBytes(folder.File("ca/data/roofs/Roof.PAC")), Roof);
    EXPECT_FALSE(std::filesystem::exists(folder.File("ca/config.cpp")));

    // Existing files stay without -y; --all adds the other entries.
    const auto again = RunInProcess({"extract", "--all", archive});
    EXPECT_EQ(again.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(again.out, folder.File("ca/config.cpp") + "\n");
    EXPECT_EQ(again.err, folder.File("ca/data/wall.paa") + ": exists (use -y to replace)\n" +
                             folder.File("ca/data/roofs/Roof.PAC") + ": exists (use -y to replace)\n");
    EXPECT_EQ(ReadBytes(folder.File("ca/config.cpp")), Bytes(40, 'c'));
    const auto replaced = RunInProcess({"extract", "-y", "--all", archive});
    EXPECT_EQ(replaced.exitCode, ConverterExit::Success) << replaced.err;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"ca", "ca.pbo", "ca/config.cpp", "ca/data", "ca/data/roofs",
                                                        "ca/data/roofs/Roof.PAC", "ca/data/roofs/Roof.tga",
                                                        "ca/data/wall.paa", "ca/data/wall.tga"}));
}

TEST(ArchiveCommands, FoldersIncludeArchivesOnlyWhenAsked) {
    TemporaryFolder folder;
    folder.Write("tree/plain.paa", Wall);
    folder.Write("tree/sub/ca.pbo", ArchiveBytes(TwoTextures()));
    const std::string tree = folder.File("tree");
    const auto without = RunInProcess({"info", tree});
    EXPECT_EQ(without.out, tree + "/plain.paa\tA8R8G8B8\t4x2\t1\t0\n");
    const auto with = RunInProcess({"info", "--archives", tree});
    EXPECT_EQ(with.exitCode, ConverterExit::Success) << with.err;
    EXPECT_EQ(with.out, tree + "/plain.paa\tA8R8G8B8\t4x2\t1\t0\n" + tree +
                            "/sub/ca.pbo/data/wall.paa\tA8R8G8B8\t4x2\t1\t0\n" + tree +
                            "/sub/ca.pbo/data/roofs/Roof.PAC\tA8R8G8B8\t3x3\t1\t0\n");
}

// Every bad archive: refused with its reason, nothing written for what is
// bad, the good entries written all the same, exit status 1.
TEST(ArchiveCommands, BadArchivesAndEntriesAreRefusedWithNothingWritten) {
    const auto with = [](std::vector<archive_test::EntryPlan> entries) {
        ArchivePlan plan;
        plan.Entries = std::move(entries);
        return ArchiveBytes(plan);
    };
    const auto bad = [](archive_test::EntryPlan entry, auto change) {
        change(entry);
        return entry;
    };
    const archive_test::EntryPlan good = Entry("good.paa", Wall);
    const Bytes whole = with({good, Entry("second.paa", Roof)});
    const struct {
        const char* what;
        Bytes archive;
        std::string failure;  // after "PATH: "; for an entry, PATH is ARCHIVE.pbo/NAME
        std::string entry;    // the entry refused; empty: the archive
    } cases[] = {
        {"cut header", Bytes(whole.begin(), whole.begin() + 12), "not an archive, or cut short: its header ends early",
         ""},
        {"data past the end", Bytes(whole.begin(), whole.end() - 60),
         "cut short: its entries run past the end of the file", ""},
        {"encrypted", with({good, bad(Entry("x.paa", Roof), [](auto& e) { e.Method = archive_test::Encrypted; })}),
         "encrypted, cannot be read", "x.paa"},
        {"broken sum", with({good, bad(Entry("x.paa", Roof, true), [](auto& e) { e.SumChange = 5; })}),
         "broken entry: its checksum does not match", "x.paa"},
        {"original size too large",
         with({good, bad(Entry("x.paa", Roof, true), [](auto& e) { e.OriginalSize = 1u << 30; })}),
         "broken entry: its data cannot expand to its size", "x.paa"},
        {"duplicate", with({good, Entry("GOOD.paa", Roof)}), "duplicate name in the archive; the first entry is used",
         "GOOD.paa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string archive = folder.Write("a.pbo", c.archive);
        const std::string shown = c.entry.empty() ? archive : archive + "/" + c.entry;
        for (const char* command : {"extract", "export", "list", "info"}) {
            SCOPED_TRACE(command);
            std::filesystem::remove_all(folder.File("out"));
            std::filesystem::create_directory(folder.File("out"));
            std::vector<std::string> args = {command, archive};
            if (std::string(command) == "extract" || std::string(command) == "export")
                args.insert(args.begin() + 1, {"--out", folder.File("out")});
            const auto run = RunInProcess(args);
            EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
            EXPECT_EQ(run.err, shown + ": " + c.failure + "\n");
            std::vector<std::string> written;
            for (const auto& item : std::filesystem::directory_iterator(folder.File("out")))
                written.push_back(item.path().filename().string());
            const bool writes = std::string(command) == "extract" || std::string(command) == "export";
            const std::vector<std::string> expected = !writes || c.entry.empty() ? std::vector<std::string>{}
                                                      : std::string(command) == "extract"
                                                          ? std::vector<std::string>{"good.paa"}
                                                          : std::vector<std::string>{"good.tga"};
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(ArchiveCommands, NamesThatClimbOutAreNeverWrittenOutsideTheOutputFolder) {
    TemporaryFolder folder;
    const std::string archive =
        folder.Write("a.pbo", ArchiveBytes([] {
                         ArchivePlan plan;
                         plan.Entries = {Entry("..\\up.paa", Wall),       Entry("\\root.paa", Wall),
                                         Entry("C:\\drive.paa", Wall),    Entry("in\\..\\..\\deep.paa", Wall),
                                         Entry("/slash.paa", Wall),       Entry("in\\fine.paa", Wall),
                                         Entry("..\\up.txt", Bytes{1, 2})};
                         return plan;
                     }()));
    std::filesystem::create_directories(folder.File("box/out"));
    const std::string out = folder.File("box/out");
    const std::string refused = ": its name leads outside the output folder; not written\n";
    const auto extracted = RunInProcess({"extract", "--all", "--out", out, archive});
    EXPECT_EQ(extracted.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(extracted.out, out + "/in/fine.paa\n");
    EXPECT_EQ(extracted.err, archive + "/../up.paa" + refused + archive + "//root.paa" + refused + archive +
                                 "/C:/drive.paa" + refused + archive + "/in/../../deep.paa" + refused + archive +
                                 "//slash.paa" + refused + archive + "/../up.txt" + refused);
    const auto exported = RunInProcess({"export", "--out", out, archive});
    EXPECT_EQ(exported.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(exported.out, out + "/in/fine.tga\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.pbo", "box", "box/out", "box/out/in", "box/out/in/fine.paa",
                                                        "box/out/in/fine.tga"}));
}

// Claims of gigabytes cost nothing: entries that say they expand to 4 GiB
// or lie 4 GiB on are refused from the header's numbers.
TEST(ArchiveCommands, ArchivesThatClaimGigabytesAreRefusedInLittleMemory) {
    TemporaryFolder folder;
    ArchivePlan claims;
    for (int i = 0; i < 64; ++i) {
        archive_test::EntryPlan entry = Entry("big" + std::to_string(i) + ".paa", Roof, true);
        entry.OriginalSize = 0xFFFFFFF0u;
        claims.Entries.push_back(entry);
    }
    const std::string expanding = folder.Write("expanding.pbo", ArchiveBytes(claims));
    ArchivePlan far;
    far.Entries = {Entry("far.paa", Wall)};
    far.Entries[0].DataSize = 0xFFFFFFF0u;
    const std::string past = folder.Write("past.pbo", ArchiveBytes(far));
    std::filesystem::create_directory(folder.File("out"));
    for (const char* command : {"list", "extract", "export", "info"}) {
        std::vector<std::string> args = {command, expanding, past};
        if (std::string(command) == "extract" || std::string(command) == "export")
            args.insert(args.begin() + 1, {"--out", folder.File("out")});
        const int64_t growth = PeakGrowthKib([&] {
            const auto run = RunInProcess(args);
            if (run.exitCode != ConverterExit::SomeFailed) _exit(3);
        });
        EXPECT_GE(growth, 0) << command;
        EXPECT_LT(growth, 16 * 1024) << command;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("out")));
}

// Entries of one archive shared by the workers of -j give what -j 1 gives.
TEST(ArchiveCommands, ParallelExportOfAnArchiveIsThatOfOneJob) {
    TemporaryFolder folder;
    ArchivePlan plan;
    for (int i = 0; i < 12; ++i)
        plan.Entries.push_back(Entry("t\\" + std::to_string(i) + ".paa", i % 2 ? Wall : Roof, i % 3 == 0));
    plan.Entries.push_back(Entry("t\\3.PAA", Wall));  // a duplicate
    const std::string archive = folder.Write("a.pbo", ArchiveBytes(plan));
    std::filesystem::create_directories(folder.File("one"));
    std::filesystem::create_directories(folder.File("many"));
    const auto one = RunInProcess({"export", "-j", "1", "--out", folder.File("one"), archive});
    const auto many = RunInProcess({"export", "-j", "4", "--out", folder.File("many"), archive});
    EXPECT_EQ(one.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(many.exitCode, one.exitCode);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.err, archive + "/t/3.PAA: duplicate name in the archive; the first entry is used\n");
    for (int i = 0; i < 12; ++i) {
        const std::string name = "/t/" + std::to_string(i) + ".tga";
        EXPECT_EQ(ReadBytes(folder.File("many") + name), ReadBytes(folder.File("one") + name)) << name;
        EXPECT_EQ(ReadBytes(folder.File("one") + name),
                  i % 2 ? ExpectedTga(4, 2, WallBgra) : ExpectedTga(3, 3, RoofBgra));
    }
}

TEST(ArchiveCommands, OptionsBelongToTheirCommands) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"list"}, "no archive given"},
        {{"extract", "--json", "a.pbo"}, "--json and --verify belong to list, not extract"},
        {{"list", "-y", "a.pbo"}, "--out and -y belong to extract, not list"},
        {{"list", "-j", "2", "a.pbo"}, "-j belongs to info, export and encode"},
        {{"info", "--all", "a.pbo"}, "--all belongs to list and extract"},
        {{"export", "--verify", "a.pbo"}, "--verify belongs to list"},
        {{"extract", "--archives", "a.pbo"}, "--archives belongs to info and export"},
        {{"encode", "--archives", "a.png"}, "--archives belongs to info and export"},
    };
    for (const auto& c : cases) {
        const auto run = RunInProcess(c.args);
        EXPECT_EQ(run.exitCode, ConverterExit::BadUsage) << c.error;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "ruvoruraz-cli: " + c.error);
    }
}

}  // namespace
