/*
 * Makes the levels depth first: Advance takes a step of rows of one stage, filters the source rows
 * it needs across, gathers them down, stores the result as BGRA and calls itself for the next
 * stage before going on. A stage that lacks source rows returns and picks up at MadeRows on the
 * next call. Rows are addressed by their index in the level, while the windows hold just a moving
 * part of them. Windows grow and shrink on the calling thread between bands; inside a band, each
 * row is written by one worker.
 */
#include "encoder/MipChain.h"

#include <algorithm>
#include <deque>
#include <tuple>

#include "encoder/FilterTaps.h"

namespace {

using Row = std::vector<float>;

// Pixels a step of a level should make at least, so that its rows are
// worth spreading over the cores.
constexpr int64_t StepPixels = 256 * 1024;
// Also the limit under which rows are not split: 4 rows run on the calling thread, 5 go to the
// runner.
constexpr uint32_t MinBandRows = 4;

// Callers use the rows as soon as this returns, so `bands` must have finished all of them by then.
// With no rows, `work` is not called.
void RunRows(uint32_t rows, const BandRunner& bands, const std::function<void(uint32_t, uint32_t)>& work) {
    if (bands && rows > MinBandRows) bands(rows, MinBandRows, work);
    else if (rows > 0) work(0, rows);
}

// Rows held by their index, the oldest dropped once nothing reads them.
struct RowWindow {
    std::deque<Row> Rows;
    int32_t First = 0;  // index of Rows.front()

    int32_t End() const { return First + int32_t(Rows.size()); }
    // Unchecked: y must lie in [First, End()).
    const float* At(int32_t y) const { return Rows[size_t(y - First)].data(); }
    float* At(int32_t y) { return Rows[size_t(y - First)].data(); }
    // Stops once the window is empty, so First may end below y. From First 3 with two rows,
    // DropBelow(10) leaves First and End() at 5, and the next row appended is still row 5.
    void DropBelow(int32_t y) {
        while (First < y && !Rows.empty()) {
            Rows.pop_front();
            ++First;
        }
    }
};

// One level in the making. Its source is the picture for stage 0, otherwise the level of the stage
// before.
struct Stage {
    int32_t Width = 0, Height = 0;
    int32_t SourceWidth = 0;
    FilterTaps Across, Down;
    int32_t StepRows = 1;
    RowWindow Filtered;  // source rows filtered across
    RowWindow Made;      // this level's rows the next level has not filtered yet
    // Rows finished so far, which is also where the next step begins.
    int32_t MadeRows = 0;
};

class ChainMaker {
public:
    // Keeps references to all but `sizes`, so picture, options and chain must outlive the maker.
    ChainMaker(const BgraPicture& picture, const std::vector<std::pair<int32_t, int32_t>>& sizes,
               const MipChainOptions& options, MipChain& chain)
        : picture_(picture), options_(options), chain_(chain) {
        const FilterKernel kernel = KernelOf(options.Filter);
        int32_t sourceWidth = picture.Width, sourceHeight = picture.Height;
        stages_.resize(sizes.size());
        for (size_t s = 0; s < sizes.size(); ++s) {
            Stage& stage = stages_[s];
            std::tie(stage.Width, stage.Height) = sizes[s];
            stage.SourceWidth = sourceWidth;
            stage.Across = MakeFilterTaps(sourceWidth, stage.Width, kernel);
            stage.Down = MakeFilterTaps(sourceHeight, stage.Height, kernel);
            // A level 8192 wide gets 32 rows a step; one of 256 x 256 would get 1024 and is held
            // to its 256. The lower bound of 1 keeps a level wider than StepPixels moving.
            stage.StepRows = int32_t(std::clamp<int64_t>(StepPixels / stage.Width, 1, stage.Height));
            chain_.Levels.emplace_back(stage.Width, stage.Height);
            if (options.KeepAlphas) chain_.Alphas.emplace_back(size_t(stage.Width) * size_t(stage.Height));
            sourceWidth = stage.Width;
            sourceHeight = stage.Height;
        }
    }

    void Run() {
        // The picture is whole from the start, so stage 0 has no rows to wait for and this one
        // call carries all stages to their end.
        if (!stages_.empty()) Advance(0, picture_.Height);
    }

private:
    // Inclusive, so row o needs the source rows [0, result + 1).
    int32_t LastSourceRow(const Stage& stage, int32_t o) const {
        return stage.Down.First[size_t(o)] + stage.Down.Count[size_t(o)] - 1;
    }

    // Makes every row of stage s whose source rows [0, available) allow, a
    // step at a time, each step handed on to the next stage at once.
    void Advance(size_t s, int32_t available) {
        Stage& stage = stages_[s];
        while (stage.MadeRows < stage.Height) {
            // Asked before a step of any stage. The flag is what unwinds the recursion: the
            // callers above test it after their own call returns.
            if (options_.Cancelled && options_.Cancelled()) {
                chain_.Cancelled = true;
                return;
            }
            const int32_t begin = stage.MadeRows;
            // The step then shrinks until the sources of its last row are there, which relies on
            // the last source row not falling as o grows. If row o read source rows 2o and 2o + 1,
            // 5 available rows would let rows 0 and 1 be made and leave row 2 waiting.
            int32_t end = std::min(stage.Height, begin + stage.StepRows);
            while (end > begin && LastSourceRow(stage, end - 1) >= available) --end;
            if (end == begin) return;  // waiting for rows of the level above
            FilterAcross(s, LastSourceRow(stage, end - 1) + 1);
            // Later rows start no higher up than `begin` does, so what lies above its first source
            // row is finished with.
            stage.Filtered.DropBelow(stage.Down.First[size_t(begin)]);
            FilterDown(s, begin, end);
            stage.MadeRows = end;
            if (s + 1 < stages_.size()) {
                // The rows [0, end) of this level are now the available source rows of the next.
                Advance(s + 1, end);
                if (chain_.Cancelled) return;
            }
        }
    }

    // Source rows up to `end` filtered across, from the picture or from the
    // level above, whose rows are then let go.
    void FilterAcross(size_t s, int32_t end) {
        Stage& stage = stages_[s];
        // Neighbouring steps share source rows where the kernel overlaps; starting at End()
        // filters across just the new ones.
        const int32_t begin = stage.Filtered.End();
        if (end <= begin) return;
        const size_t rowValues = size_t(stage.Width) * 4;
        // Added before the bands start, because a deque must not grow while other threads look
        // rows up in it.
        for (int32_t y = begin; y < end; ++y) stage.Filtered.Rows.emplace_back(rowValues);
        const size_t sourceValues = size_t(stage.SourceWidth) * 4;
        RunRows(uint32_t(end - begin), options_.Bands, [&](uint32_t from, uint32_t to) {
            // One per band, so that workers do not share it; it stays empty past stage 0.
            Row scratch;
            for (uint32_t i = from; i < to; ++i) {
                const int32_t y = begin + int32_t(i);
                const float* source = nullptr;
                if (s == 0) {
                    scratch.resize(sourceValues);
                    PixelsToSpace(picture_.At(0, y), size_t(stage.SourceWidth), options_.Space, scratch.data());
                    source = scratch.data();
                } else {
                    // The floats from before rounding to bytes, so rounding errors do not build up
                    // from level to level.
                    source = stages_[s - 1].Made.At(y);
                }
                FilterRowAcross(stage.Across, source, stage.Filtered.At(y));
            }
        });
        // Must follow RunRows, whose bands read these rows. Their filtered copies in
        // stage.Filtered are enough from here on.
        if (s > 0) stages_[s - 1].Made.DropBelow(end);
    }

    // Rows [begin, end) of stage s gathered down, stored, and kept for the
    // next level when there is one.
    void FilterDown(size_t s, int32_t begin, int32_t end) {
        Stage& stage = stages_[s];
        const bool kept = s + 1 < stages_.size();
        const size_t rowValues = size_t(stage.Width) * 4;
        const size_t width = size_t(stage.Width);
        std::vector<Row> rows(size_t(end - begin));
        for (Row& row : rows) row.assign(rowValues, 0.0f);
        BgraPicture& level = chain_.Levels[s];
        float* alphas = options_.KeepAlphas ? chain_.Alphas[s].data() : nullptr;
        RunRows(uint32_t(end - begin), options_.Bands, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                const int32_t o = begin + int32_t(i);
                float* values = rows[i].data();
                FilterRowDown(
                    stage.Down, o, rowValues, [&](int32_t y) { return stage.Filtered.At(y); }, values);
                PixelsToBgra(values, width, options_.Space, 1.0f, level.At(0, o));
                // Taken from the floats, as the stored byte has already lost the fraction.
                if (alphas)
                    for (size_t x = 0; x < width; ++x) alphas[size_t(o) * width + x] = values[4 * x + 3];
            }
        });
        if (!kept) return;
        if (stage.Made.Rows.empty()) stage.Made.First = begin;
        // Appended in row order after the bands are done, so that Made.End() equals `end` when the
        // next stage reads it.
        for (Row& row : rows) stage.Made.Rows.push_back(std::move(row));
    }

    const BgraPicture& picture_;
    const MipChainOptions& options_;
    MipChain& chain_;
    std::vector<Stage> stages_;
};

}  // namespace

MipChain MakeMipChain(const BgraPicture& picture, const std::vector<std::pair<int32_t, int32_t>>& sizes,
                      const MipChainOptions& options) {
    MipChain chain;
    ChainMaker(picture, sizes, options, chain).Run();
    if (chain.Cancelled) {
        // Part-made levels are dropped, but the flag stays set: it tells a cancelled chain from
        // one asked for with no sizes.
        chain.Levels.clear();
        chain.Alphas.clear();
    }
    return chain;
}

// Works from the kept floats, so a second call with another scale replaces the first instead of
// adding to it. Colours are left alone, and with no kept alphas nothing changes.
void ScaleLevelAlpha(BgraPicture& level, const std::vector<float>& alphas, float scale) {
    const size_t pixels = std::min(level.PixelCount(), alphas.size());
    for (size_t i = 0; i < pixels; ++i) level.Pixels[4 * i + 3] = UnitToByte(alphas[i] * scale);
}
