/*
 * Keeps thumbnails, and records of sources that gave none, as PNG files whose text keys tie each
 * to one version of a source file. A caller fills a ThumbnailSource from the file on disk; its URI
 * gives the PNG's name, and its URI, time and size are what lookups compare with the keys in the
 * PNG found there. Storing a thumbnail and recording a failure share one path: make the folder,
 * encode picture and keys, put the file in place. Only the two folder names are held between
 * calls, so a lookup reads and decodes its file anew.
 */
#include "library/ThumbnailCache.h"

#include <fcntl.h>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "encoder/PngDecoding.h"
#include "library/FileUri.h"
#include "library/TaggedPng.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileOpen.h"
#include "platform/TextureMimeTypes.h"
#include "platform/WholeFiles.h"

#ifndef RUVO_VERSION
#define RUVO_VERSION "unknown"
#endif

namespace {

constexpr mode_t FolderMode = 0700;

// Lookup paths and the folder written to both take the name from here, so they must keep agreeing.
const char* FolderName(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Normal ? "normal" : "large"; }

// Only `text` is folded, and only A to Z, so `suffix` must be given in lower case: "X.PAA" matches
// ".paa", but nothing in capitals would match ".PAA".
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Creates `folder` and its missing parents, each 0700; folders that exist
// keep their modes.
bool MakeFolders(const std::string& folder, std::string& reason) {
    // The search starts at 1 to pass over the root slash. For "/a/b" the parts are "/a" and then,
    // with `slash` at npos, the whole "/a/b", after which the loop ends.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // EEXIST also covers a folder that another program makes at the same moment.
        if (::mkdir(part.c_str(), FolderMode) != 0 && errno != EEXIST) {
            reason = part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    // EEXIST is reported for a plain file of that name too, so the last part is checked to be a
    // folder. stat follows links, so a link to a folder will do.
    struct stat made {};
    if (::stat(folder.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) {
        reason = folder + ": not a folder";
        return false;
    }
    return true;
}

// The first value of `key`, or nothing.
const std::string* TextOf(const PngTexts& texts, const char* key) {
    // The pointer returned leads into `texts` and is good only while that stays unchanged.
    for (const auto& [name, value] : texts)
        if (name == key) return &value;
    return nullptr;
}

// A whole decimal number, optionally signed, with nothing around it.
bool ReadNumber(const std::string& text, int64_t& number) {
    if (text.empty()) return false;
    size_t used = 0;
    try {
        // stoll throws invalid_argument for text without a number and out_of_range for one too
        // large; both are logic_errors.
        number = std::stoll(text, &used, 10);
    } catch (const std::logic_error&) {
        return false;
    }
    // "12x" uses 2 of 3 characters and is refused. stoll skips leading blanks but counts them, so
    // " 12" uses 3 of 3 and needs the check of the first character.
    return used == text.size() && text[0] != ' ' && text[0] != '\t';
}

// URI and time must be present and equal. Comparing the whole URI also turns away a file whose
// name matches only because two URIs share an MD5.
bool Current(const PngTexts& texts, const ThumbnailSource& source) {
    const std::string* uri = TextOf(texts, "Thumb::URI");
    if (!uri || *uri != source.Uri) return false;
    const std::string* mtime = TextOf(texts, "Thumb::MTime");
    int64_t number = 0;
    if (!mtime || !ReadNumber(*mtime, number) || number != source.MTime) return false;
    const std::string* size = TextOf(texts, "Thumb::Size");
    // A missing or empty size is let through, but one that is present and is no number counts as a
    // mismatch.
    if (size && !size->empty() && (!ReadNumber(*size, number) || number != source.Size)) return false;
    return true;
}

// The PNG at `path` with its keys, when it is one and the keys are the
// source's current ones.
std::optional<Thumbnail> ReadCurrent(const std::string& path, const ThumbnailSource& source) {
    std::optional<std::string> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const std::runtime_error&) {
        // A read that throws is treated like a file that is not there: a plain miss for the
        // caller.
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    BgraPicture picture;
    PngTexts texts;
    std::string problem;
    // The decode has to come first, since it fills `texts` for Current to check.
    if (DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), picture, problem, &texts) !=
            PictureStatus::Decoded ||
        !Current(texts, source))
        return std::nullopt;
    Thumbnail thumbnail;
    thumbnail.Width = picture.Width;
    thumbnail.Height = picture.Height;
    thumbnail.Bgra = std::move(picture.Pixels);
    return thumbnail;
}

// Puts `bytes` at `path` all at once, 0600: a reader sees the old file or
// the whole new one, and a failure leaves nothing behind. Not synced: a
// thumbnail lost in a crash is made again.
bool WriteCacheFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& reason) {
    AtomicFileWriter writer;
    writer.SetFileMode(0600);
    writer.SetSynced(false);
    WriteResult result = writer.Open(path, AtomicFileWriter::LinkAtTarget::Replace);
    // When Open fails nothing is written, and its reason is the one passed on.
    if (result) {
        writer.Write(bytes.data(), bytes.size());
        result = writer.Commit();
    }
    reason = result.Reason;
    return result.Ok;
}

}  // namespace

int ThumbnailPixels(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Normal ? 128 : 256; }

bool ReadThumbnailSource(const std::string& absolutePath, ThumbnailSource& source) {
    FileRefusal refusal = FileRefusal::None;
    const int fd = OpenRegularFile(absolutePath, O_RDONLY, refusal);
    if (fd < 0) return false;
    // Asking the open descriptor rather than the path again makes the facts those of the very file
    // that was opened.
    struct stat facts {};
    const bool stated = ::fstat(fd, &facts) == 0;
    ::close(fd);
    if (!stated) return false;
    source.Uri = FileUriOfPath(absolutePath);
    // The fraction of a second is dropped, as Thumb::MTime is written and compared as a whole
    // number.
    source.MTime = int64_t(facts.st_mtim.tv_sec);
    source.Size = int64_t(facts.st_size);
    source.Mimetype = EndsWithNoCase(absolutePath, ".paa")   ? PaaMimeType
                      : EndsWithNoCase(absolutePath, ".pac") ? PacMimeType
                                                             : "";
    return true;
}

ThumbnailCache::ThumbnailCache(std::string root, std::string failFolder)
    : root_(std::move(root)), failFolder_(std::move(failFolder)) {}

ThumbnailCache ThumbnailCache::FromEnvironment() {
    std::string base;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    // The base directory rules ignore a relative path.
    if (cacheHome && cacheHome[0] == '/') {
        base = cacheHome;
    } else {
        // With HOME unset or empty the base becomes "/.cache".
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "") + "/.cache";
    }
    return ThumbnailCache(AbsoluteNormalPath(base + "/thumbnails"), std::string("ruvoruraz-") + RUVO_VERSION);
}

std::string ThumbnailCache::FileName(const std::string& uri) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, uri.size(), reinterpret_cast<const uint8_t*>(uri.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    static const char Hex[] = "0123456789abcdef";
    std::string name;
    // Two hex digits for each of the 16 digest bytes and four characters for ".png" make 36. The
    // high half of a byte goes first, so 0x3F gives "3f".
    name.reserve(2 * sizeof digest + 4);
    for (const uint8_t byte : digest) {
        name += Hex[byte >> 4];
        name += Hex[byte & 0xF];
    }
    return name + ".png";
}

std::string ThumbnailCache::ThumbnailPath(ThumbnailFlavour flavour, const std::string& uri) const {
    return root_ + '/' + FolderName(flavour) + '/' + FileName(uri);
}

std::string ThumbnailCache::FailurePath(const std::string& uri) const {
    return root_ + "/fail/" + failFolder_ + '/' + FileName(uri);
}

// A comparison of text alone, so the path must be spelled as the root is. The slash after the
// prefix keeps "/c/thumbnails2/x" out of "/c/thumbnails"; the root itself does not count as
// inside.
bool ThumbnailCache::Holds(const std::string& absolutePath) const {
    return absolutePath.size() > root_.size() && absolutePath.compare(0, root_.size(), root_) == 0 &&
           absolutePath[root_.size()] == '/';
}

std::optional<Thumbnail> ThumbnailCache::Find(ThumbnailFlavour flavour, const ThumbnailSource& source) const {
    return ReadCurrent(ThumbnailPath(flavour, source.Uri), source);
}

// A failure lapses by itself once the source's time or size changes, as the keys then no longer
// match.
bool ThumbnailCache::FailureRecorded(const ThumbnailSource& source) const {
    return ReadCurrent(FailurePath(source.Uri), source).has_value();
}

bool ThumbnailCache::Store(ThumbnailFlavour flavour, const ThumbnailSource& source, const Thumbnail& thumbnail,
                           std::string& reason) const {
    // Smaller pictures are accepted: for Normal, 128 x 40 passes and 129 x 1 is refused before
    // anything is written.
    if (thumbnail.Width <= 0 || thumbnail.Height <= 0 ||
        std::max(thumbnail.Width, thumbnail.Height) > ThumbnailPixels(flavour)) {
        reason = "no thumbnail of that size";
        return false;
    }
    return Write(root_ + '/' + FolderName(flavour), source, thumbnail, reason);
}

bool ThumbnailCache::RecordFailure(const ThumbnailSource& source, std::string& reason) const {
    Thumbnail empty;
    empty.Width = empty.Height = 1;
    // One pixel of four zero bytes. It has to be a real picture, because ReadCurrent decodes the
    // PNG before it looks at the keys.
    empty.Bgra.assign(4, 0);
    return Write(root_ + "/fail/" + failFolder_, source, empty, reason);
}

bool ThumbnailCache::RemoveFailure(const ThumbnailSource& source, std::string& reason) const {
    const std::string path = FailurePath(source.Uri);
    // The path depends on the URI alone, so the time and size in `source` play no part.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    reason = path + ": " + std::strerror(errno);
    return false;
}

bool ThumbnailCache::Write(const std::string& folder, const ThumbnailSource& source, const Thumbnail& image,
                           std::string& reason) const {
    if (!MakeFolders(folder, reason)) return false;
    // These keys are what Current reads back later; a change to their names or number format must
    // be made in both places.
    PngTexts texts = {{"Thumb::URI", source.Uri},
                      {"Thumb::MTime", std::to_string(source.MTime)},
                      {"Thumb::Size", std::to_string(source.Size)}};
    if (!source.Mimetype.empty()) texts.emplace_back("Thumb::Mimetype", source.Mimetype);
    texts.emplace_back("Software", std::string("Vorel RuvOruraz ") + RUVO_VERSION);
    std::vector<uint8_t> png;
    if (!EncodeTaggedPng(image, texts, png, reason)) return false;
    // Folder and name must join up as in ThumbnailPath and FailurePath, or lookups would miss what
    // was written.
    return WriteCacheFile(folder + '/' + FileName(source.Uri), png, reason);
}
