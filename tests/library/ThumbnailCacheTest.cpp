// The shared freedesktop thumbnail cache: names (MD5 of the escaped file
// URI), tags, modes and atomic writes; stale thumbnails remade; failures
// recorded and not retried until the file changes; other programs'
// thumbnails reused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "codec/unTextureLoader.h"
#include "encoder/PngDecoding.h"
#include "library/FileUri.h"
#include "library/TaggedPng.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailMaker.h"
#include "library/ThumbnailSupply.h"
#include "platform/WholeFiles.h"
#include "tests/library/ForeignPng.h"
#include "tests/support/TemporaryCacheHome.h"
#include "tests/support/TinyTextures.h"

namespace {

using Origin = SuppliedThumbnail::Origin;
using Bgra = std::array<uint8_t, 4>;

Bgra PixelAt(const Thumbnail& picture, int x, int y) {
    const uint8_t* p = picture.Bgra.data() + (size_t(y) * size_t(picture.Width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The PNG at `path` as the cache's own reader takes it; empty when it is none.
BgraPicture ReadPng(const std::string& path, PngTexts* texts = nullptr) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    BgraPicture picture;
    std::string problem;
    if (bytes) DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), picture, problem, texts);
    return picture;
}

struct UriCase {
    const char* path;
    const char* uri;
    const char* md5;  // of the URI; "" when not checked
};

// The expected URIs are those GLib's g_filename_to_uri gives (the names file
// managers hash); the first MD5 is the example of the freedesktop standard.
TEST(FileUriTest, EscapesAsFileManagersDoAndHashesToTheStandardsExample) {
    const UriCase cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png", "c6ee772d9e49320e97ec29a7eb5b1697"},
        {"/tmp/tex dir/50% grey/\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88.paa",
         "file:///tmp/tex%20dir/50%25%20grey/%C5%BElu%C5%A5ou%C4%8Dk%C3%BD%20k%C5%AF%C5%88.paa",
         "e5834a74971697ccf246d2cd2a2cdeab"},
        {"/a/ !\"#$%&'()*+,-.0123456789:;<=>?@AZ[\\]^_`az{|}~",
         "file:///a/%20!%22%23$%25&'()*+,-.0123456789:%3B%3C=%3E%3F@AZ%5B%5C%5D%5E_%60az%7B%7C%7D~", ""},
        {"/x/\x01\x7F\xFF", "file:///x/%01%7F%FF", ""},
    };
    for (const UriCase& c : cases) {
        const std::string uri = FileUriOfPath(c.path);
        EXPECT_EQ(uri, c.uri) << c.path;
        if (*c.md5) EXPECT_EQ(ThumbnailCache::FileName(uri), std::string(c.md5) + ".png") << c.path;
    }
}

TEST(FileUriTest, PathsAreMadeAbsoluteAndNormal) {
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(AbsoluteNormalPath("/a/./b//c/../d.paa"), "/a/b/d.paa");
    EXPECT_EQ(AbsoluteNormalPath("./t.paa"), here + "/t.paa");
    EXPECT_EQ(AbsoluteNormalPath("/a/b/"), "/a/b");
}

TEST(TaggedPngTest, KeysGoInAsPlainTextAfterTheHeaderAndReadBackWithThePixels) {
    Thumbnail picture;
    picture.Width = 3;
    picture.Height = 2;
    for (int i = 0; i < 6; ++i) picture.Bgra.insert(picture.Bgra.end(), {uint8_t(30 + i), 20, 10, uint8_t(40 * i)});
    const std::string longValue(300, 'u');
    std::vector<uint8_t> png;
    std::string reason;
    ASSERT_TRUE(EncodeTaggedPng(picture, {{"Thumb::URI", longValue}, {"Thumb::MTime", "17"}}, png, reason)) << reason;
    // Right after IHDR: signature 8 bytes, IHDR 25.
    ASSERT_GT(png.size(), 41u);
    EXPECT_EQ(std::string(png.begin() + 33 + 4, png.begin() + 33 + 8), "tEXt");
    PngTexts texts;
    BgraPicture read;
    ASSERT_EQ(DecodePng(png.data(), png.size(), read, reason, &texts), PictureStatus::Decoded) << reason;
    EXPECT_EQ(texts, (PngTexts{{"Thumb::URI", longValue}, {"Thumb::MTime", "17"}}));
    EXPECT_EQ(read.Width, 3);
    EXPECT_EQ(read.Pixels, picture.Bgra);
    // Refused: an empty or too long key, one libpng would change, a NUL in a
    // value, and no picture.
    const PngTexts refused[] = {
        {{"", "v"}}, {{std::string(80, 'k'), "v"}}, {{" k", "v"}}, {{"a  b", "v"}}, {{"k", std::string("a\0b", 3)}}};
    for (const PngTexts& texts : refused) {
        EXPECT_FALSE(EncodeTaggedPng(picture, texts, png, reason)) << texts[0].first;
        EXPECT_TRUE(png.empty());
    }
    EXPECT_FALSE(EncodeTaggedPng(Thumbnail{}, {}, png, reason));
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    // A folder and a name that both need escaping.
    std::string Texture(const std::string& name = "r\xC3\xA1ma 100%.paa") const {
        const std::string path = sources.File("tex dir/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }

    // The keys of the PNG that stand in plain tEXt chunks.
    static std::map<std::string, std::string> Tags(const std::string& pngPath) {
        PngTexts texts;
        if (ReadPng(pngPath, &texts).Width == 0) return {};
        const std::string bytes = ReadWholeFile(pngPath).value_or("");
        std::map<std::string, std::string> tags;
        for (const auto& [key, value] : texts)
            if (bytes.find("tEXt" + key + '\0' + value) != std::string::npos) tags[key] = value;
        return tags;
    }

    static int Mode(const std::string& path) {
        struct stat facts {};
        return ::stat(path.c_str(), &facts) == 0 ? int(facts.st_mode & 07777) : -1;
    }

    static void SetMTime(const std::string& path, int64_t seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static int64_t MTime(const std::string& path) {
        struct stat facts {};
        ::stat(path.c_str(), &facts);
        return int64_t(facts.st_mtim.tv_sec);
    }

    // Files in the cache folder other than the expected ones: leftovers of
    // a write show up here.
    std::vector<std::string> CacheNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Thumbnails()))
            if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(home.Thumbnails()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder sources;
    TemporaryCacheHome home;
    ThumbnailCache cache = ThumbnailCache::FromEnvironment();
};

TEST_F(ThumbnailCacheTest, MadeThumbnailIsStoredUnderTheMd5OfTheEscapedUriWithItsTags) {
    const std::string path = Texture();
    WriteCoordinateTexture(path, 300, 150);
    ASSERT_EQ(cache.Root(), home.Thumbnails());

    const SuppliedThumbnail made = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    ASSERT_EQ(made.From, Origin::Made) << made.Reason;
    EXPECT_EQ(made.Picture.Width, 128);
    EXPECT_EQ(made.Picture.Height, 64);

    // The URI with this path's spaces, '%' and non-ASCII bytes escaped as
    // GLib does, written out here; the temporary folder needs no escaping.
    const std::string folder = std::filesystem::path(path).parent_path().parent_path().string();
    ASSERT_EQ(folder.find_first_not_of("/-_.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos)
        << folder;
    const std::string uri = "file://" + folder + "/tex%20dir/r%C3%A1ma%20100%25.paa";
    const std::string name = ThumbnailCache::FileName(uri);
    const std::string stored = home.Thumbnails() + "/normal/" + name;
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"normal/" + name});

    const auto tags = Tags(stored);
    ASSERT_TRUE(tags.count("Thumb::URI")) << "no tEXt Thumb::URI in " << stored;
    EXPECT_EQ(tags.at("Thumb::URI"), uri);
    EXPECT_EQ(tags.at("Thumb::MTime"), std::to_string(MTime(path)));
    EXPECT_EQ(tags.at("Thumb::Size"), std::to_string(std::filesystem::file_size(path)));
    EXPECT_EQ(tags.at("Thumb::Mimetype"), "image/x-paa");
    EXPECT_EQ(Mode(stored), 0600);
    for (const char* folder : {"", "/normal"}) EXPECT_EQ(Mode(home.Thumbnails() + folder), 0700) << folder;

    // The stored pixels are the picture handed to the tile.
    const BgraPicture onDisk = ReadPng(stored);
    ASSERT_EQ(onDisk.Width, 128);
    ASSERT_EQ(onDisk.Height, 64);
    EXPECT_EQ(onDisk.Pixels, made.Picture.Bgra);

    // Asked again: read from the cache, not made.
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Cache);
    // Large is its own folder and size.
    const SuppliedThumbnail large = SupplyThumbnail(cache, path, ThumbnailFlavour::Large);
    EXPECT_EQ(large.From, Origin::Made);
    EXPECT_EQ(large.Picture.Width, 256);
    EXPECT_EQ(large.Picture.Height, 128);
    EXPECT_TRUE(std::filesystem::exists(home.Thumbnails() + "/large/" + name));
}

TEST_F(ThumbnailCacheTest, AThumbnailWhoseFileChangedIsRemade) {
    const std::string path = Texture();
    WriteCoordinateTexture(path, 64, 64);
    SetMTime(path, 1'600'000'000);
    ASSERT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Made);
    const std::string stored = cache.ThumbnailPath(ThumbnailFlavour::Normal, FileUriOfPath(path));
    ASSERT_EQ(Tags(stored)["Thumb::MTime"], "1600000000");

    // Same size, other pixels, an older time (a file moved over it): the
    // time differs, so it is remade, not only when the time is later.
    std::vector<uint8_t> red(64 * 64 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i + 2] = red[i + 3] = 255;
    WriteArgb8888(path, 64, 64, red);
    SetMTime(path, 1'500'000'000);
    const SuppliedThumbnail remade = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(remade.From, Origin::Made);
    EXPECT_EQ(PixelAt(remade.Picture, 10, 10), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(Tags(stored)["Thumb::MTime"], "1500000000");
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Cache);
}

TEST_F(ThumbnailCacheTest, ThumbnailsOfOtherProgramsAreUsedWhenTheirKeysMatch) {
    const std::string path = Texture();
    WriteCoordinateTexture(path, 32, 32);
    const std::string uri = FileUriOfPath(path);
    const std::string stored = cache.ThumbnailPath(ThumbnailFlavour::Normal, uri);
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());

    // Written with the URI as zTXt (as Qt writes a long value), without
    // Thumb::Size, as another program might.
    const auto writeForeign = [&](const std::string& keyUri, int64_t mtime) {
        ForeignPng other;
        other.Texts = {{"Thumb::URI", keyUri, ForeignPng::Text::Compressed},
                       {"Thumb::MTime", std::to_string(mtime), ForeignPng::Text::Plain}};
        ASSERT_TRUE(WriteForeignPng(stored, other, 16, 16, {255, 0, 0, 255}));
    };
    writeForeign(uri, MTime(path));
    SuppliedThumbnail found = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(found.From, Origin::Cache);
    EXPECT_EQ(PixelAt(found.Picture, 0, 0), (Bgra{255, 0, 0, 255}));

    // Another file's URI under this name (a collision, or a renamed file):
    // not this file's thumbnail.
    writeForeign(uri + "x", MTime(path));
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Made);

    // A file that is no PNG at all is replaced.
    ASSERT_TRUE(std::filesystem::remove(stored));
    WriteBytes(stored, {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Made);
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Cache);

    // A current large thumbnail serves the normal size when no normal one is there.
    const std::string other = Texture("other.pac");
    WriteCoordinateTexture(other, 400, 400);
    ASSERT_EQ(SupplyThumbnail(cache, other, ThumbnailFlavour::Large).From, Origin::Made);
    const SuppliedThumbnail scaled = SupplyThumbnail(cache, other, ThumbnailFlavour::Normal);
    EXPECT_EQ(scaled.From, Origin::Cache);
    EXPECT_EQ(scaled.Picture.Width, 128);
    EXPECT_EQ(scaled.Picture.Height, 128);
    EXPECT_EQ(Tags(cache.ThumbnailPath(ThumbnailFlavour::Large, FileUriOfPath(other)))["Thumb::Mimetype"],
              "image/x-pac");
}

// Whatever layout another program stored its PNG in, and whichever text
// chunk holds its keys, it is found when the keys are this file's, with its
// pixels as straight-alpha BGRA; keys that do not match leave it unused.
TEST_F(ThumbnailCacheTest, ForeignPngsOfAnyLayoutAreFoundByTheirKeys) {
    const std::string path = Texture();
    WriteCoordinateTexture(path, 32, 32);
    ThumbnailSource source;
    ASSERT_TRUE(ReadThumbnailSource(path, source));
    const std::string stored = cache.ThumbnailPath(ThumbnailFlavour::Normal, source.Uri);
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    using Layout = ForeignPng::Pixels;
    using Text = ForeignPng::Text;
    const std::string uri = source.Uri, mtime = std::to_string(source.MTime), size = std::to_string(source.Size);
    const struct {
        const char* name;
        ForeignPng style;
        Bgra colour;
        Bgra expected;  // {} when not found
    } cases[] = {
        {"16-bit, the URI in zTXt after the image, other chunks",
         {Layout::Rgba16, {{"Thumb::URI", uri, Text::Compressed, true}, {"Thumb::MTime", mtime}}, true},
         {10, 20, 30, 40},
         {10, 20, 30, 40}},
        {"a palette with tRNS, the keys in iTXt",
         {Layout::Palette,
          {{"Thumb::URI", uri, Text::International},
           {"Thumb::MTime", mtime, Text::International},
           {"Thumb::Size", size, Text::International}}},
         {200, 100, 50, 128},
         {200, 100, 50, 128}},
        {"grey", {Layout::Grey8, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}}}, {0, 77, 0, 255}, {77, 77, 77, 255}},
        {"another size",
         {Layout::Rgba8, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", size + "0"}}},
         {1, 2, 3, 4},
         {}},
        {"a time that is no number",
         {Layout::Rgba8, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime + "x"}}},
         {1, 2, 3, 4},
         {}},
        {"no time", {Layout::Rgba8, {{"Thumb::URI", uri}}}, {1, 2, 3, 4}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteForeignPng(stored, c.style, 16, 8, c.colour));
        const std::optional<Thumbnail> found = cache.Find(ThumbnailFlavour::Normal, source);
        ASSERT_EQ(found.has_value(), c.expected != Bgra{});
        if (!found) continue;
        EXPECT_EQ(found->Width, 16);
        EXPECT_EQ(found->Height, 8);
        EXPECT_EQ(PixelAt(*found, 15, 7), c.expected);
    }
}

TEST_F(ThumbnailCacheTest, AFailureIsRecordedAndNotRetriedUntilTheFileChanges) {
    const std::string path = Texture("broken file%.paa");
    WriteTruncatedTexture(path);
    SetMTime(path, 1'600'000'000);

    const SuppliedThumbnail first = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(first.From, Origin::Broken);
    EXPECT_EQ(first.Reason, "unknown format");
    EXPECT_TRUE(first.Picture.Bgra.empty());
    const std::string uri = FileUriOfPath(path);
    const std::string failure =
        home.Thumbnails() + "/fail/ruvoruraz-" RUVO_TEST_VERSION "/" + ThumbnailCache::FileName(uri);
    EXPECT_EQ(cache.FailurePath(uri), failure);
    EXPECT_EQ(CacheNames(),
              std::vector<std::string>{"fail/ruvoruraz-" RUVO_TEST_VERSION "/" + ThumbnailCache::FileName(uri)});
    const auto tags = Tags(failure);
    EXPECT_EQ(tags.at("Thumb::URI"), uri);
    EXPECT_EQ(tags.at("Thumb::MTime"), "1600000000");
    EXPECT_EQ(Mode(failure), 0600);
    EXPECT_EQ(Mode(home.Thumbnails() + "/fail"), 0700);
    const BgraPicture empty = ReadPng(failure);
    EXPECT_EQ(empty.Width, 1);
    EXPECT_EQ(empty.Height, 1);

    // Not read again: the recorded failure answers. Shown by a texture that
    // the reader would take now, with the recorded time and size kept.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    WriteSolidDxt1(path, 4, 4);
    ASSERT_GT(std::filesystem::file_size(path), bytes.size());
    std::filesystem::resize_file(path, bytes.size());
    SetMTime(path, 1'600'000'000);
    const SuppliedThumbnail again = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(again.From, Origin::Broken);
    EXPECT_EQ(again.Reason, "failed before");

    // Changed (a whole texture, a new time): made, and stored.
    WriteSolidDxt1(path, 8, 8);
    SetMTime(path, 1'600'000'001);
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Made);
    EXPECT_TRUE(std::filesystem::exists(cache.ThumbnailPath(ThumbnailFlavour::Normal, uri)));
}

TEST_F(ThumbnailCacheTest, AFailedFileThatIsFixedGetsItsThumbnailAndLosesItsFailureEntry) {
    const std::string path = Texture("fixed.paa");
    WriteTruncatedTexture(path);
    SetMTime(path, 1'600'000'000);
    ASSERT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Broken);
    const std::string uri = FileUriOfPath(path);
    ASSERT_TRUE(std::filesystem::exists(cache.FailurePath(uri)));

    WriteCoordinateTexture(path, 32, 16);
    SetMTime(path, 1'600'000'100);
    const SuppliedThumbnail made = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(made.From, Origin::Made) << made.Reason;
    EXPECT_EQ(made.Picture.Width, 32);
    EXPECT_EQ(made.Picture.Height, 16);
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"normal/" + ThumbnailCache::FileName(uri)});
    // Read back from the cache from now on; nothing to remove then.
    EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).From, Origin::Cache);
    std::string reason;
    EXPECT_TRUE(cache.RemoveFailure(ThumbnailSource{uri, 0, 0, {}}, reason)) << reason;
}

// The samples as the game's later tools store them (every level one LZO
// stream): exactly the thumbnails of their plain twin, at both sizes.
TEST_F(ThumbnailCacheTest, AnLzoTextureGetsExactlyThePlainTwinsThumbnail) {
    const std::string samples = RUVO_SAMPLES_DIR;
    for (const ThumbnailFlavour flavour : {ThumbnailFlavour::Normal, ThumbnailFlavour::Large}) {
        const SuppliedThumbnail lzo = SupplyThumbnail(cache, samples + "/rings_dxt5_lzo.paa", flavour);
        const SuppliedThumbnail plain = SupplyThumbnail(cache, samples + "/rings_dxt5.paa", flavour);
        ASSERT_EQ(lzo.From, Origin::Made) << lzo.Reason;
        ASSERT_EQ(plain.From, Origin::Made) << plain.Reason;
        EXPECT_EQ(lzo.Picture.Width, ThumbnailPixels(flavour));
        EXPECT_EQ(lzo.Picture.Height, ThumbnailPixels(flavour));
        EXPECT_EQ(lzo.Picture.Bgra, plain.Picture.Bgra) << ThumbnailPixels(flavour);
    }
}

// The level a tile is made from, stored as a broken LZO stream: a broken
// tile, and its failure recorded, as for any texture without a readable level.
TEST_F(ThumbnailCacheTest, ABrokenLzoStreamGivesABrokenTileAndARecordedFailure) {
    const std::string sample = std::string(RUVO_SAMPLES_DIR) + "/rings_dxt5_lzo.paa";
    const std::string original = ReadWholeFile(sample).value_or("");
    ASSERT_FALSE(original.empty());
    TextureDirectory directory;
    unTextureLoader loader;
    loader.CreateMissing = false;
    ASSERT_TRUE(loader.LoadDirectory(sample, directory));
    const LevelRecord& level = directory.Levels[ThumbnailLevel(directory, ThumbnailPixels(ThumbnailFlavour::Normal))];
    ASSERT_EQ(level.Compression, LevelCompression::Lzo);
    const int at = int(level.DataPosition), size = int(level.StoredSize);

    const struct {
        const char* name;
        std::function<void(std::string&)> breakIt;
    } cases[] = {
        {"garbage.paa", [&](std::string& b) { std::fill(b.begin() + at, b.begin() + at + size, char(0x5A)); }},
        // The end marker first: the stream expands to nothing, and bytes follow it.
        {"ends_at_once.paa", [&](std::string& b) { b.replace(at, 3, std::string("\x11\x00\x00", 3)); }},
        // The stored size 10 bytes short: the stream ends inside an instruction.
        {"cut_short.paa",
         [&](std::string& b) {
             const uint32_t shorter = uint32_t(size - 10);
             for (int i = 0; i < 3; ++i) b[at - 3 + i] = char(shorter >> (8 * i));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = original;
        c.breakIt(bytes);
        const std::string path = Texture(c.name);
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const SuppliedThumbnail broken = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
        EXPECT_EQ(broken.From, Origin::Broken);
        EXPECT_EQ(broken.Reason, "no readable level");
        EXPECT_TRUE(broken.Picture.Bgra.empty());
        ThumbnailSource source;
        ASSERT_TRUE(ReadThumbnailSource(path, source));
        EXPECT_TRUE(cache.FailureRecorded(source));
        EXPECT_FALSE(std::filesystem::exists(cache.ThumbnailPath(ThumbnailFlavour::Normal, source.Uri)));
        EXPECT_EQ(SupplyThumbnail(cache, path, ThumbnailFlavour::Normal).Reason, "failed before");
    }
}

TEST_F(ThumbnailCacheTest, AFileThatCannotBeOpenedLeavesNothingInTheCache) {
    const std::string missing = Texture("missing.paa");
    const std::string folder = Texture("folder.paa");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {missing, folder}) {
        const SuppliedThumbnail supplied = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
        EXPECT_EQ(supplied.From, Origin::Broken) << path;
        EXPECT_EQ(supplied.Reason, "cannot open") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(home.Thumbnails()));
    EXPECT_FALSE(std::filesystem::exists(missing));  // never created
}

TEST_F(ThumbnailCacheTest, ACacheThatCannotBeWrittenStillGivesThePictureAndLeavesNoPartialFile) {
    const std::string path = Texture();
    WriteCoordinateTexture(path, 16, 16);
    // A file where the normal/ folder belongs.
    std::filesystem::create_directories(home.Thumbnails());
    WriteBytes(home.Thumbnails() + "/normal", {'x'});
    const SuppliedThumbnail made = SupplyThumbnail(cache, path, ThumbnailFlavour::Normal);
    EXPECT_EQ(made.From, Origin::Made);
    EXPECT_EQ(made.Picture.Width, 16);
    EXPECT_EQ(made.Picture.Height, 16);
    EXPECT_FALSE(made.Reason.empty());
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"normal"});
}

TEST_F(ThumbnailCacheTest, FilesInsideTheCacheGetNoThumbnailStored) {
    const std::string inside = home.Thumbnails() + "/normal/texture.paa";
    std::filesystem::create_directories(home.Thumbnails() + "/normal");
    WriteCoordinateTexture(inside, 8, 8);
    EXPECT_TRUE(cache.Holds(inside));
    EXPECT_FALSE(cache.Holds(home.Thumbnails() + "x/a.paa"));
    EXPECT_EQ(SupplyThumbnail(cache, inside, ThumbnailFlavour::Normal).From, Origin::Made);
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"normal/texture.paa"});
}

// The grid's workers share one cache: threads that supply the same files at
// once all get the same pictures, and the cache ends with one whole file for
// each (run under ThreadSanitizer too).
TEST_F(ThumbnailCacheTest, ThreadsSharingTheCacheGetTheSamePicturesAndLeaveWholeFiles) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(Texture("t" + std::to_string(i) + ".paa"));
        WriteCoordinateTexture(paths.back(), 40 + 8 * i, 32);
    }
    const ThumbnailCache& shared = cache;
    std::vector<std::vector<SuppliedThumbnail>> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (const std::string& path : paths)
                results[t].push_back(SupplyThumbnail(shared, path, ThumbnailFlavour::Normal));
        });
    for (std::thread& thread : threads) thread.join();

    std::vector<std::string> expected;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const Thumbnail& first = results[0][i].Picture;
        ASSERT_EQ(first.Width, 40 + 8 * int(i));
        for (const auto& supplied : results) {
            EXPECT_NE(supplied[i].From, Origin::Broken) << supplied[i].Reason;
            EXPECT_EQ(supplied[i].Picture.Bgra, first.Bgra);
        }
        const std::string name = ThumbnailCache::FileName(FileUriOfPath(paths[i]));
        EXPECT_EQ(ReadPng(home.Thumbnails() + "/normal/" + name).Pixels, first.Bgra);
        expected.push_back("normal/" + name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CacheNames(), expected);
}

TEST_F(ThumbnailCacheTest, TheCacheFolderFollowsTheBaseDirectoryRules) {
    EXPECT_EQ(ThumbnailCache::FromEnvironment().Root(), home.Path() + "/thumbnails");
    // A relative XDG_CACHE_HOME is ignored for $HOME/.cache.
    const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ThumbnailCache::FromEnvironment().Root(), "/home/someone/.cache/thumbnails");
    setenv("HOME", saved.c_str(), 1);
}

}  // namespace
