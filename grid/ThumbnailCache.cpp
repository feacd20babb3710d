#include "grid/ThumbnailCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "grid/CacheFileWriting.h"
#include "grid/FileUri.h"
#include "grid/PngTextChunks.h"

#ifndef RUVO_VERSION
#define RUVO_VERSION "unknown"
#endif

namespace {

constexpr mode_t FolderMode = 0700;

const char* FolderName(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Normal ? "normal" : "large"; }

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
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), FolderMode) != 0 && errno != EEXIST) {
            reason = part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat made {};
    if (::stat(folder.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) {
        reason = folder + ": not a folder";
        return false;
    }
    return true;
}

QString TextOf(const std::string& value) { return QString::fromLatin1(value.data(), qsizetype(value.size())); }

bool Current(const QImage& image, const ThumbnailSource& source) {
    if (image.isNull()) return false;
    if (image.text(QStringLiteral("Thumb::URI")) != TextOf(source.Uri)) return false;
    bool ok = false;
    const qint64 mtime = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
    if (!ok || mtime != source.MTime) return false;
    const QString size = image.text(QStringLiteral("Thumb::Size"));
    if (!size.isEmpty() && (size.toLongLong(&ok) != source.Size || !ok)) return false;
    return true;
}

}  // namespace

int ThumbnailPixels(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Normal ? 128 : 256; }

bool ReadThumbnailSource(const std::string& absolutePath, ThumbnailSource& source) {
    const int fd = ::open(absolutePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat facts {};
    const bool regular = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode);
    ::close(fd);
    if (!regular) return false;
    source.Uri = FileUriOfPath(absolutePath);
    source.MTime = int64_t(facts.st_mtim.tv_sec);
    source.Size = int64_t(facts.st_size);
    source.Mimetype = EndsWithNoCase(absolutePath, ".paa")   ? "image/x-paa"
                      : EndsWithNoCase(absolutePath, ".pac") ? "image/x-pac"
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
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "") + "/.cache";
    }
    return ThumbnailCache(AbsoluteNormalPath(base + "/thumbnails"), std::string("ruvoruraz-") + RUVO_VERSION);
}

std::string ThumbnailCache::FileName(const std::string& uri) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(uri.data(), qsizetype(uri.size())), QCryptographicHash::Md5);
    return digest.toHex().toStdString() + ".png";
}

std::string ThumbnailCache::ThumbnailPath(ThumbnailFlavour flavour, const std::string& uri) const {
    return root_ + '/' + FolderName(flavour) + '/' + FileName(uri);
}

std::string ThumbnailCache::FailurePath(const std::string& uri) const {
    return root_ + "/fail/" + failFolder_ + '/' + FileName(uri);
}

bool ThumbnailCache::Holds(const std::string& absolutePath) const {
    return absolutePath.size() > root_.size() && absolutePath.compare(0, root_.size(), root_) == 0 &&
           absolutePath[root_.size()] == '/';
}

QImage ThumbnailCache::Find(ThumbnailFlavour flavour, const ThumbnailSource& source) const {
    QImageReader reader(QString::fromLocal8Bit(ThumbnailPath(flavour, source.Uri).c_str()), "png");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (!Current(image, source)) return QImage();
    return image;
}

bool ThumbnailCache::FailureRecorded(const ThumbnailSource& source) const {
    QImageReader reader(QString::fromLocal8Bit(FailurePath(source.Uri).c_str()), "png");
    return Current(reader.read(), source);
}

bool ThumbnailCache::Store(ThumbnailFlavour flavour, const ThumbnailSource& source, const QImage& thumbnail,
                           std::string& reason) const {
    if (thumbnail.isNull() || std::max(thumbnail.width(), thumbnail.height()) > ThumbnailPixels(flavour)) {
        reason = "no thumbnail of that size";
        return false;
    }
    return Write(root_ + '/' + FolderName(flavour), source, thumbnail, reason);
}

bool ThumbnailCache::RecordFailure(const ThumbnailSource& source, std::string& reason) const {
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return Write(root_ + "/fail/" + failFolder_, source, empty, reason);
}

bool ThumbnailCache::RemoveFailure(const ThumbnailSource& source, std::string& reason) const {
    const std::string path = FailurePath(source.Uri);
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    reason = path + ": " + std::strerror(errno);
    return false;
}

bool ThumbnailCache::Write(const std::string& folder, const ThumbnailSource& source, const QImage& image,
                           std::string& reason) const {
    if (!MakeFolders(folder, reason)) return false;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // A view of the pixels without the image's own texts: the keys go in
        // as plain tEXt below.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const QImage plain(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine(), QImage::Format_ARGB32);
        if (!writer.write(plain)) {
            reason = writer.errorString().toStdString();
            return false;
        }
    }
    PngTexts texts = {{"Thumb::URI", source.Uri},
                      {"Thumb::MTime", std::to_string(source.MTime)},
                      {"Thumb::Size", std::to_string(source.Size)}};
    if (!source.Mimetype.empty()) texts.emplace_back("Thumb::Mimetype", source.Mimetype);
    texts.emplace_back("Software", std::string("Vorel RuvOruraz ") + RUVO_VERSION);
    const QByteArray tagged = WithPngTextChunks(png, texts);
    if (tagged.isEmpty()) {
        reason = "cannot tag the PNG";
        return false;
    }
    return WriteCacheFile(folder + '/' + FileName(source.Uri), tagged, reason);
}
