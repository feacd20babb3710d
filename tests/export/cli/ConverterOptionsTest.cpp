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
        {{"info", "--format", "tga", "a.paa"}, "--format and --out belong to export"},
        {{"info", "--out", "d", "a.paa"}, "--format and --out belong to export"},
        {{"export", "--format", "jpg", "a.paa"}, "unknown format 'jpg' (use tga, bmp or png)"},
        {{"export", "a.paa", "--format"}, "--format needs a value"},
        {{"export", "a.paa", "-o"}, "--out needs a value"},
        {{"export", "--out=", "a.paa"}, "--out needs a folder"},
        {{"export", "--verbose", "a.paa"}, "unknown option '--verbose'"},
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
