#include "export/cli/ConverterOptions.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(ParseConverterOptions, ReadsCommandOptionsAndPathsInAnyOrder) {
    ConverterOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseConverterOptions({"export", "a.paa", "--format=PNG", "-o", "out", "b", "--", "--c.paa"}, options, error))
        << error;
    EXPECT_EQ(options.Command, ConverterCommand::Export);
    EXPECT_EQ(options.Format, ExportFormat::Png);
    EXPECT_EQ(options.OutDir, "out");
    EXPECT_EQ(options.Paths, (Args{"a.paa", "b", "--c.paa"}));

    ASSERT_TRUE(ParseConverterOptions({"export", "--format", "bmp", "--out=dir", "x"}, options, error)) << error;
    EXPECT_EQ(options.Format, ExportFormat::Bmp);
    EXPECT_EQ(options.OutDir, "dir");

    ASSERT_TRUE(ParseConverterOptions({"info", "-", "y"}, options, error)) << error;
    EXPECT_EQ(options.Command, ConverterCommand::Info);
    EXPECT_EQ(options.Format, ExportFormat::Tga);
    EXPECT_EQ(options.Paths, (Args{"-", "y"}));
}

TEST(ParseConverterOptions, ReadsTheLevelJobJsonAndThumbnailOptions) {
    ConverterOptions options;
    std::string error;
    ASSERT_TRUE(ParseConverterOptions({"export", "--mip", "all", "-j", "3", "a.paa"}, options, error)) << error;
    EXPECT_EQ(options.Mip, MipChoice::All);
    EXPECT_EQ(options.Jobs, 3u);
    ASSERT_TRUE(ParseConverterOptions({"--mip=12", "export", "--jobs=7", "a.paa"}, options, error)) << error;
    EXPECT_EQ(options.Mip, MipChoice::One);
    EXPECT_EQ(options.MipLevel, 12);
    EXPECT_EQ(options.Jobs, 7u);
    ASSERT_TRUE(ParseConverterOptions({"export", "-j16", "a.paa"}, options, error)) << error;
    EXPECT_EQ(options.Mip, MipChoice::TopOnly);
    EXPECT_EQ(options.Jobs, 16u);

    ASSERT_TRUE(ParseConverterOptions({"info", "--json", "a.paa"}, options, error)) << error;
    EXPECT_TRUE(options.Json);
    EXPECT_EQ(options.Jobs, 0u) << "one per core";

    ASSERT_TRUE(ParseConverterOptions({"thumbnail", "in.paa", "out.png"}, options, error)) << error;
    EXPECT_EQ(options.Command, ConverterCommand::Thumbnail);
    EXPECT_EQ(options.ThumbnailSize, 256);
    EXPECT_EQ(options.Paths, (Args{"in.paa", "out.png"}));
    ASSERT_TRUE(ParseConverterOptions({"thumbnail", "-s", "128", "--", "-in.paa", "out.png"}, options, error)) << error;
    EXPECT_EQ(options.ThumbnailSize, 128);
    EXPECT_EQ(options.Paths, (Args{"-in.paa", "out.png"}));
}

TEST(ParseConverterOptions, HelpAndVersionWinOverEverythingBeforeTheEndOfOptions) {
    ConverterOptions options;
    std::string error;
    ASSERT_TRUE(ParseConverterOptions({"bogus", "--nonsense", "-h"}, options, error));
    EXPECT_EQ(options.Command, ConverterCommand::Help);
    ASSERT_TRUE(ParseConverterOptions({"--version"}, options, error));
    EXPECT_EQ(options.Command, ConverterCommand::Version);
    ASSERT_TRUE(ParseConverterOptions({"info", "--", "--help"}, options, error));
    EXPECT_EQ(options.Command, ConverterCommand::Info);
    EXPECT_EQ(options.Paths, Args{"--help"});
}

TEST(ParseConverterOptions, BadUsageIsRefusedWithAReason) {
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{}, "no command given"},
        {{"convert", "a.paa"}, "unknown command 'convert'"},
        {{"export"}, "no texture or folder given"},
        {{"info", "--format", "tga", "a.paa"}, "--format and --out belong to export and encode"},
        {{"info", "--out", "d", "a.paa"}, "--format and --out belong to export and encode"},
        {{"export", "--format", "jpg", "a.paa"}, "unknown format 'jpg' (use tga, bmp or png)"},
        {{"export", "a.paa", "--format"}, "--format needs a value"},
        {{"export", "a.paa", "-o"}, "--out needs a value"},
        {{"export", "--out=", "a.paa"}, "--out needs a folder"},
        {{"export", "--verbose", "a.paa"}, "unknown option '--verbose'"},
        {{"export", "--mip", "x", "a.paa"}, "--mip needs a level number or 'all', not 'x'"},
        {{"info", "--mip", "1", "a.paa"}, "--mip belongs to export"},
        {{"thumbnail", "--out", "d", "a.paa", "b.png"}, "--format and --out belong to export and encode"},
        {{"export", "--json", "a.paa"}, "--json belongs to info"},
        {{"export", "-j", "0", "a.paa"}, "-j needs a whole number from 1 to 1024, not '0'"},
        {{"thumbnail", "-j", "2", "a.paa", "b.png"}, "-j belongs to info, export and encode"},
        {{"export", "-s", "64", "a.paa"}, "-s belongs to thumbnail"},
        {{"thumbnail", "-s", "0", "a.paa", "b.png"}, "-s needs a whole number of pixels from 1 up, not '0'"},
        {{"thumbnail", "a.paa"}, "thumbnail needs INPUT and OUTPUT"},
        {{"thumbnail", "a.paa", "b.png", "c.png"}, "thumbnail takes one INPUT and one OUTPUT"},
    };
    for (const auto& c : cases) {
        ConverterOptions options;
        std::string error;
        EXPECT_FALSE(ParseConverterOptions(c.args, options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ExtensionOf, OnePerFormat) {
    EXPECT_STREQ(ExtensionOf(ExportFormat::Tga), ".tga");
    EXPECT_STREQ(ExtensionOf(ExportFormat::Bmp), ".bmp");
    EXPECT_STREQ(ExtensionOf(ExportFormat::Png), ".png");
}

}  // namespace
