// A Qt program that knows nothing of textures: it reads them the way any Qt
// program does, through QImageReader, which finds the plugin on
// QT_PLUGIN_PATH. Built against Qt 6 and against Qt 5.
//   read_with_qimagereader CONVERTER SCRATCH TEXTURE_FOLDER...
// Every level of every .paa/.pac of the folders must equal, pixel for pixel,
// the PNG that `CONVERTER export --format png --mip all` writes of it; a file
// without a name suffix is found by content; a cut-short texture, a tiny file
// claiming a huge level and PNG bytes are refused (the 33-byte file claiming
// 16384 x 16384 costing little memory); two threads read
// every texture at once. Prints one line per failure and "N passed, N failed".
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

void Check(bool condition, const QString& what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
    }
}

// The converter's PNG of every level of `texture`, in level order.
QStringList ExportedLevels(const QString& converter, const QString& texture, const QString& folder) {
    QDir().mkpath(folder);
    QProcess process;
    process.start(converter, {"export", "--format", "png", "--mip", "all", "--out", folder, texture});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    const QString stem = QFileInfo(texture).completeBaseName();
    QStringList levels;
    for (int k = 0; QFileInfo::exists(folder + "/" + stem + "_mip" + QString::number(k) + ".png"); ++k)
        levels << folder + "/" + stem + "_mip" + QString::number(k) + ".png";
    return levels;
}

bool SamePixels(const QImage& read, const QString& png) {
    const QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32);
    if (read.format() != QImage::Format_ARGB32 || read.size() != expected.size() || expected.isNull()) return false;
    for (int y = 0; y < read.height(); ++y)
        if (memcmp(read.constScanLine(y), expected.constScanLine(y), size_t(read.width()) * 4) != 0) return false;
    return true;
}

// Every level of `path` through QImageReader against the converter's PNGs.
void CheckTexture(const QString& path, const QStringList& pngs) {
    const QString name = QFileInfo(path).fileName();
    QImageReader reader(path);
    Check(reader.canRead(), name + ": canRead");
    Check(reader.imageCount() == pngs.size(), name + ": imageCount " + QString::number(reader.imageCount()));
    for (int k = 0; k < pngs.size(); ++k) {
        Check(reader.jumpToImage(k), name + ": jumpToImage " + QString::number(k));
        const QSize size = reader.size();
        const QImage level = reader.read();
        Check(!level.isNull(), name + ": level " + QString::number(k) + ": " + reader.errorString());
        Check(size == level.size(), name + ": size() before reading level " + QString::number(k));
        Check(SamePixels(level, pngs[k]), name + ": level " + QString::number(k) + " differs from the converter's");
    }
}

bool Refused(const QString& path) {
    QImageReader reader(path);
    return reader.read().isNull() && !reader.canRead();
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "writing " + path);
}

// How much `work`, done in a child process, raised its peak resident
// memory, in KiB; -1 when the child failed.
template <typename Work>
long PeakGrowthKiB(Work work) {
    int report[2];
    if (::pipe(report) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        work();
        ::getrusage(RUSAGE_SELF, &after);
        const long grown = after.ru_maxrss - before.ru_maxrss;
        ::_exit(::write(report[1], &grown, sizeof grown) == ssize_t(sizeof grown) ? 0 : 1);
    }
    ::close(report[1]);
    long grown = -1;
    if (::read(report[0], &grown, sizeof grown) != ssize_t(sizeof grown)) grown = -1;
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return grown;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: read_with_qimagereader CONVERTER SCRATCH TEXTURE_FOLDER...\n");
        return 2;
    }
    const QString converter = QString::fromLocal8Bit(argv[1]);
    const QString scratch = QString::fromLocal8Bit(argv[2]);
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);

    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    Check(formats.contains("paa") && formats.contains("pac"), "the plugin's keys are not listed");
    const QList<QByteArray> mimeTypes = QImageReader::supportedMimeTypes();
    Check(mimeTypes.contains("image/x-paa") && mimeTypes.contains("image/x-pac"), "the plugin's MIME types");

    QStringList textures;
    for (int i = 3; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        for (const QFileInfo& file : folder.entryInfoList({"*.paa", "*.pac"}, QDir::Files, QDir::Name))
            textures << file.absoluteFilePath();
    }
    Check(textures.size() >= 8, "textures found: " + QString::number(textures.size()));

    std::vector<QStringList> pngs;
    for (const QString& texture : textures) {
        pngs.push_back(ExportedLevels(converter, texture, scratch + "/png/" + QFileInfo(texture).fileName()));
        Check(!pngs.back().isEmpty(), texture + ": the converter exported nothing");
        CheckTexture(texture, pngs.back());
    }

    // Found by content alone: no suffix names the format.
    const QString unnamed = scratch + "/texture_without_suffix";
    QFile::copy(textures.first(), unnamed);
    {
        QImageReader reader(unnamed);
        const QImage level = reader.read();
        Check(reader.format() == "paa" && SamePixels(level, pngs.front().first()), "a texture without suffix");
    }

    // Refusals: a texture cut short inside its first level, a 40-byte DXT1
    // file claiming a 65535 x 65535 level, a PNG named .paa, and a PNG in a
    // buffer read as "pac".
    Write(scratch + "/cut.paa", FileBytes(textures.first()).left(200));
    Check(Refused(scratch + "/cut.paa"), "a cut-short texture was read");
    const char claim[] = {'\x01', '\xff', 0, 0, '\xff', '\xff', '\xff', '\xff', 8, 0, 0};
    const QByteArray huge = QByteArray(claim, int(sizeof claim)) + QByteArray(40 - int(sizeof claim), '\0');
    Write(scratch + "/huge.paa", huge);
    Check(Refused(scratch + "/huge.paa"), "a huge level claimed by a tiny file was read");
    // The 33-byte file whose DXT1 level claims 16384 x 16384 from 22 stored
    // bytes: refused, and read in a child process whose peak resident
    // memory grows by less than 50 MB (the level's picture is 1 GiB).
    QByteArray tiny = QByteArray::fromHex("01ff000000400040160000");
    tiny += QByteArray(33 - tiny.size(), '\x5a');
    Write(scratch + "/tiny.paa", tiny);
    Check(QImageReader(scratch + "/tiny.paa").read().isNull(), "a 33-byte file claiming 16384 x 16384 was read");
    const long grown = PeakGrowthKiB([&] { QImageReader(scratch + "/tiny.paa").read(); });
    Check(grown >= 0 && grown < 50 * 1000, "reading the 33-byte file grew by " + QString::number(grown) + " KiB");
    // Qt asks the plugin of the name's suffix first and, when it refuses,
    // finds the reader by content: a PNG named .paa is the PNG reader's.
    QFile::copy(pngs.front().first(), scratch + "/renamed.paa");
    {
        QImageReader reader(scratch + "/renamed.paa");
        Check(reader.canRead() && reader.format() == "png", "a PNG named .paa went to " + reader.format());
        QImageReader byNameOnly(scratch + "/renamed.paa");
        byNameOnly.setAutoDetectImageFormat(false);
        Check(byNameOnly.read().isNull(), "a PNG named .paa was read as a texture");
    }
    QByteArray pngBytes = FileBytes(pngs.front().first());
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader asPac(&buffer, "pac");
    Check(asPac.read().isNull(), "PNG bytes were read as \"pac\"");

    // Two threads reading every texture at once, each its own readers.
    std::vector<int> mismatches(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < int(textures.size()); ++i) {
                QImageReader reader(textures[i]);
                for (int k = 0; k < pngs[i].size(); ++k)
                    if (!reader.jumpToImage(k) || !SamePixels(reader.read(), pngs[i][k])) ++mismatches[t];
            }
        });
    for (std::thread& thread : threads) thread.join();
    Check(mismatches[0] == 0 && mismatches[1] == 0, "levels read on two threads at once differ");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
