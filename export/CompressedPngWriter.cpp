#include "export/CompressedPngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "export/ExportFile.h"
#include "platform/ParallelBands.h"

namespace {

// zlib's default level with the strategy it has for filtered rows: on the
// samples and a 4096 x 4096 picture as small as libpng's files (Qt's
// writer), within 1 %; level 4 was 3 times faster and up to 84 % larger,
// run-length matches alone 5 times faster and up to 2.6 times larger.
constexpr int CompressionLevel = 6;
constexpr int Strategy = Z_FILTERED;
// The reach of a deflate match: a band's piece may refer this far back.
constexpr size_t Window = 32768;
// Bands taken at once per core: enough that no core waits long for the
// slowest band of a batch, few enough to keep the batch in a few MiB.
constexpr unsigned BandsPerCore = 2;

// zlib's two-byte header: deflate with a 32 KiB window (CMF 0x78), the
// level's class in FLEVEL, and FCHECK making the pair a multiple of 31.
constexpr uint8_t StreamMethod = 0x78;
constexpr uint8_t StreamFlags(int level) {
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int flags = flevel << 6;
    return static_cast<uint8_t>(flags + 31 - (StreamMethod * 256 + flags) % 31);
}
static_assert(StreamFlags(6) == 0x9C && (StreamMethod * 256 + StreamFlags(6)) % 31 == 0);

enum FilterType : uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, PaethFilter = 4 };

inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// The sum the filter choice compares: each byte as a signed value, made
// positive.
inline uint64_t Cost(const uint8_t* bytes, size_t n) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// Row `raw` (RGBA, n bytes) filtered by `type` against the row above it
// (`prior`; zeros above the first row) into out.
void ApplyFilter(uint8_t type, const uint8_t* raw, const uint8_t* prior, size_t n, uint8_t* out) {
    constexpr size_t Pixel = 4;
    switch (type) {
        case None: std::memcpy(out, raw, n); break;
        case Sub:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(raw[i] - (i >= Pixel ? raw[i - Pixel] : 0));
            break;
        case Up:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(raw[i] - prior[i]);
            break;
        case Average:
            for (size_t i = 0; i < n; ++i)
                out[i] = uint8_t(raw[i] - ((i >= Pixel ? raw[i - Pixel] : 0) + prior[i]) / 2);
            break;
        default:
            for (size_t i = 0; i < n; ++i)
                out[i] = uint8_t(
                    raw[i] - (i >= Pixel ? Paeth(raw[i - Pixel], prior[i], prior[i - Pixel]) : Paeth(0, prior[i], 0)));
            break;
    }
}

// The filter byte and the filtered row, of the filter with the smallest cost.
void FilterRow(const uint8_t* raw, const uint8_t* prior, size_t n, uint8_t* out, std::vector<uint8_t>& trial) {
    trial.resize(n);
    out[0] = None;
    std::memcpy(out + 1, raw, n);
    uint64_t best = Cost(raw, n);
    for (uint8_t type = Sub; type <= PaethFilter && best > 0; ++type) {
        ApplyFilter(type, raw, prior, n, trial.data());
        const uint64_t cost = Cost(trial.data(), n);
        if (cost < best) {
            best = cost;
            out[0] = type;
            std::memcpy(out + 1, trial.data(), n);
        }
    }
}

// One band of rows on its way through the encoder.
struct Band {
    int32_t First = 0, End = 0;
    bool Zero = false;              // every byte known to be 0: neither copied nor filtered
    std::vector<uint8_t> Raw;       // its rows as RGBA
    std::vector<uint8_t> Filtered;  // each row's filter byte and filtered bytes
    size_t Length = 0;              // of the filtered rows
    std::vector<uint8_t> Piece;     // the raw deflate piece
    bool RepeatsZeroPiece = false;  // its piece is the cached one of a zero band
    uLong Adler = 0;                // of the filtered rows
    bool Failed = false;
};

// A raw deflate piece of `input`, primed with `dictionary`, ended by a sync
// flush or, for the last, as the end of the stream. False when zlib fails.
bool Compress(const uint8_t* input, size_t length, const uint8_t* dictionary, size_t dictionaryLength, bool last,
              std::vector<uint8_t>& piece) {
    z_stream stream{};
    if (deflateInit2(&stream, CompressionLevel, Z_DEFLATED, -15, 8, Strategy) != Z_OK) return false;
    bool ok =
        dictionaryLength == 0 || deflateSetDictionary(&stream, dictionary, static_cast<uInt>(dictionaryLength)) == Z_OK;
    // The bound, the sync flush's empty stored block and a little more.
    piece.resize(ok ? deflateBound(&stream, static_cast<uLong>(length)) + 16 : 0);
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(length);
    size_t produced = 0;
    while (ok) {
        if (produced == piece.size()) piece.resize(piece.size() * 2);
        stream.next_out = piece.data() + produced;
        stream.avail_out = static_cast<uInt>(piece.size() - produced);
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        produced = piece.size() - stream.avail_out;
        if (result == Z_STREAM_ERROR || (result == Z_BUF_ERROR && stream.avail_out > 0)) ok = false;
        else if (last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    deflateEnd(&stream);
    piece.resize(ok ? produced : 0);
    return ok;
}

class Encoder {
public:
    Encoder(PictureRows& picture, const PngSink& sink)
        : picture_(picture),
          sink_(sink),
          chunks_(sink),
          width_(picture.Width()),
          height_(picture.Height()),
          rowBytes_(size_t(width_) * 4),
          bandRows_(BandRowsFor(picture)) {}

    PngEncoding Run() {
        PutPngSignature(sink_);
        PutPngHeader(width_, height_, sink_);
        const uint8_t head[2] = {StreamMethod, StreamFlags(CompressionLevel)};
        chunks_.Add(head, sizeof head);
        try {
            priorRow_.assign(rowBytes_, 0);
            std::vector<Band> batch(std::max(1u, BandThreads() * BandsPerCore));
            for (int32_t first = 0; first < height_;) {
                size_t count = 0;
                for (; count < batch.size() && first < height_; ++count, first += bandRows_) {
                    if (!Take(batch[count], first, std::min(height_, first + bandRows_)))
                        return PngEncoding::PictureNotRead;
                }
                if (!Encode(batch, count)) return PngEncoding::OutOfMemory;
            }
        } catch (const std::bad_alloc&) {
            return PngEncoding::OutOfMemory;
        }
        if (!picture_.RowsHeld()) return PngEncoding::PictureNotRead;
        const uint8_t tail[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8), uint8_t(adler_)};
        chunks_.Add(tail, sizeof tail);
        chunks_.Finish();
        PutPngChunk("IEND", nullptr, 0, sink_);
        return PngEncoding::Done;
    }

private:
    // The band's rows from the picture, copied as RGBA: PNG keeps red first.
    bool Take(Band& band, int32_t first, int32_t end) {
        band.First = first;
        band.End = end;
        band.Length = size_t(end - first) * (rowBytes_ + 1);
        band.Failed = false;
        band.RepeatsZeroPiece = false;
        const uint8_t* rows = picture_.Rows(first, end);
        if (!rows) return false;
        band.Zero = picture_.RowsAreZero(first, end);
        if (band.Zero) return true;
        band.Raw.resize(size_t(end - first) * rowBytes_);
        uint8_t* out = band.Raw.data();
        for (const uint8_t* p = rows; out < band.Raw.data() + band.Raw.size(); p += 4, out += 4) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = p[3];
        }
        return true;
    }

    // Filters and compresses the batch's bands on every core, then passes
    // their pieces on in order.
    bool Encode(std::vector<Band>& batch, size_t count) {
        const size_t longest = size_t(bandRows_) * (rowBytes_ + 1);
        if (zeros_.size() < std::max(longest, Window)) zeros_.assign(std::max(longest, Window), 0);
        RunInBands(uint32_t(count), 1, [&](uint32_t begin, uint32_t end) {
            for (uint32_t b = begin; b < end; ++b) Filter(batch, b);
        });
        const bool last = batch[count - 1].End == height_;
        for (size_t b = 0; b < count; ++b) {
            Band& band = batch[b];
            band.RepeatsZeroPiece = band.Zero && !(last && b + 1 == count) && DictionaryIsZero(batch, b) &&
                                    !zeroPiece_.empty() && zeroPieceLength_ == band.Length;
        }
        RunInBands(uint32_t(count), 1, [&](uint32_t begin, uint32_t end) {
            for (uint32_t b = begin; b < end; ++b) Pack(batch, b, last && b + 1 == count);
        });
        for (size_t b = 0; b < count; ++b) {
            Band& band = batch[b];
            if (band.Failed) return false;
            // The first zero band after a zero window gives the piece every
            // such band of its length repeats.
            if (band.Zero && !band.RepeatsZeroPiece && zeroPiece_.empty() && !(last && b + 1 == count) &&
                DictionaryIsZero(batch, b)) {
                zeroPiece_ = band.Piece;
                zeroPieceLength_ = band.Length;
                zeroAdler_ = band.Adler;
            }
            const std::vector<uint8_t>& piece = band.RepeatsZeroPiece ? zeroPiece_ : band.Piece;
            chunks_.Add(piece.data(), piece.size());
            adler_ = adler32_combine(adler_, band.RepeatsZeroPiece ? zeroAdler_ : band.Adler, z_off_t(band.Length));
        }
        // What the next batch's first band is filtered against and primed with.
        const Band& lastBand = batch[count - 1];
        if (lastBand.Zero) std::fill(priorRow_.begin(), priorRow_.end(), 0);
        else priorRow_.assign(lastBand.Raw.end() - ptrdiff_t(rowBytes_), lastBand.Raw.end());
        const uint8_t* tail = Filtered(lastBand) + lastBand.Length - std::min(lastBand.Length, Window);
        history_.assign(tail, tail + std::min(lastBand.Length, Window));
        return true;
    }

    const uint8_t* Filtered(const Band& band) const { return band.Zero ? zeros_.data() : band.Filtered.data(); }

    // The last 32 KiB of the stream before band b: a band is at least that
    // long unless it is the whole picture so far.
    void DictionaryOf(const std::vector<Band>& batch, size_t b, const uint8_t*& bytes, size_t& length) const {
        if (b == 0) {
            bytes = history_.data();
            length = history_.size();
            return;
        }
        const Band& before = batch[b - 1];
        length = std::min(before.Length, Window);
        bytes = Filtered(before) + before.Length - length;
    }

    bool DictionaryIsZero(const std::vector<Band>& batch, size_t b) const {
        const uint8_t* bytes = nullptr;
        size_t length = 0;
        DictionaryOf(batch, b, bytes, length);
        return length == Window && std::all_of(bytes, bytes + length, [](uint8_t v) { return v == 0; });
    }

    void Filter(std::vector<Band>& batch, size_t b) {
        Band& band = batch[b];
        if (band.Zero) return;
        try {
            FilterRows(batch, b);
        } catch (const std::bad_alloc&) {
            band.Failed = true;
        }
    }

    void FilterRows(std::vector<Band>& batch, size_t b) {
        Band& band = batch[b];
        thread_local std::vector<uint8_t> trial;
        band.Filtered.resize(band.Length);
        const Band* above = b > 0 ? &batch[b - 1] : nullptr;
        for (int32_t y = band.First; y < band.End; ++y) {
            const uint8_t* raw = band.Raw.data() + size_t(y - band.First) * rowBytes_;
            const uint8_t* prior = raw - rowBytes_;
            if (y == band.First) {
                // The row above lies in the band before, or before the batch.
                if (!above) prior = priorRow_.data();
                else if (above->Zero) prior = zeros_.data();
                else prior = above->Raw.data() + above->Raw.size() - rowBytes_;
            }
            FilterRow(raw, prior, rowBytes_, band.Filtered.data() + size_t(y - band.First) * (rowBytes_ + 1), trial);
        }
    }

    void Pack(std::vector<Band>& batch, size_t b, bool last) {
        Band& band = batch[b];
        if (band.Failed || band.RepeatsZeroPiece) return;
        const uint8_t* dictionary = nullptr;
        size_t dictionaryLength = 0;
        DictionaryOf(batch, b, dictionary, dictionaryLength);
        const uint8_t* input = Filtered(band);
        band.Adler = adler32(adler32(0L, nullptr, 0), input, static_cast<uInt>(band.Length));
        try {
            band.Failed = !Compress(input, band.Length, dictionary, dictionaryLength, last, band.Piece);
        } catch (const std::bad_alloc&) {
            band.Failed = true;
        }
    }

    PictureRows& picture_;
    const PngSink& sink_;
    PngDataChunks chunks_;
    const int32_t width_, height_;
    const size_t rowBytes_;
    const int32_t bandRows_;
    uLong adler_ = adler32(0L, nullptr, 0);
    std::vector<uint8_t> priorRow_;  // RGBA of the row before the batch
    std::vector<uint8_t> history_;   // the last 32 KiB of filtered bytes before the batch
    std::vector<uint8_t> zeros_;
    std::vector<uint8_t> zeroPiece_;
    size_t zeroPieceLength_ = 0;
    uLong zeroAdler_ = 0;
};

}  // namespace

PngEncoding EncodeCompressedPng(PictureRows& picture, const PngSink& sink) { return Encoder(picture, sink).Run(); }

WriteResult WriteCompressedPng(const std::string& path, PictureRows& picture, const std::string& texturePath) {
    if (picture.Width() <= 0 || picture.Height() <= 0) return WriteResult::Failure("Empty picture");
    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    switch (EncodeCompressedPng(picture, [&](const void* data, size_t size) { file.Write(data, size); })) {
        case PngEncoding::Done: return file.Commit();
        case PngEncoding::PictureNotRead: file.Discard(); return WriteResult::Failure(PictureNotRead);
        case PngEncoding::OutOfMemory: break;
    }
    file.Discard();
    return WriteResult::Failure("Out of memory");
}
