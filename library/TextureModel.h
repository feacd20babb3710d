#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/TextureDirectory.h"
#include "codec/TexturePtr.h"
#include "library/LevelReading.h"
#include "library/TopLevelReading.h"
#include "platform/BufferPool.h"

class LevelWorker;
class PreloadWorker;

// Which way the user moves through the file list: the neighbours on that side
// are preloaded first.
enum class Travel { Forward, Backward };

struct TextureModelSettings {
    // Read and decode the neighbours of the position ahead of time.
    bool Preload = true;
    // Bytes of decoded levels kept for neighbours (the texture on show does
    // not count).
    size_t PreloadBudget = size_t(512) << 20;
    // Files smaller than this are neither preloaded nor kept once shown: they
    // are read and decoded in well under a millisecond at the step, and
    // holding them would only churn the worker and the memory.
    int64_t PreloadMinFileBytes = 0;
    // Where large buffers come from and go back to; null: SharedBufferPool().
    BufferPool* Pool = nullptr;
};

// The viewer's settings: preloading on for files of 256 KiB or more, with
// a budget of at most an eighth of the machine's memory. The environment
// variable RUVO_PRELOAD set to "0" or "off" turns preloading off (for
// benchmarks and comparisons); RUVO_PRELOAD_MIN_BYTES sets the file size.
TextureModelSettings TextureModelSettingsFromEnvironment();

// One step's texture, handed over to the caller.
struct TakenTexture {
    // As unTextureLoader::Load(path, 1) would give it: null when the file
    // cannot be opened (a missing file is never created), MipCount 0 without
    // a level when its first level cannot be read, else MipCount 1.
    TexturePtr Texture;
    // The records of every level of the file (empty when it cannot be opened).
    std::vector<LevelRecord> Levels;
    // Milliseconds the caller waited for the texture: a stat for a preloaded
    // neighbour, the whole read and decode otherwise.
    double WaitedMs = 0;
};

// What the file of the texture on show says about itself, as the model read
// it for the step: the facts the Properties window shows.
struct ShownTextureFacts {
    std::string Path;
    // The file is still being prepared (a picture on its way to the texture
    // it will make): nothing but Path is known yet.
    bool Pending = false;
    bool Opened = false;    // false: the file could not be opened
    bool NotRegular = false;  // it was not opened, being no regular file
    int64_t FileSize = -1;  // bytes, when it was opened
    // For a picture's encoding: the picture file's own bytes (FileSize is
    // then the texture's it would make); -1 for a texture file.
    int64_t PictureFileSize = -1;
    uint16_t Type = 0;      // the header's type code
    uint16_t PaletteSize = 0;
    std::vector<LevelRecord> Levels;
    std::vector<HeaderTag> Tags;  // in file order
    // Why the first level could not be shown: a level record and a reading
    // status other than Ready, or no level record at all (NoLevel).
    bool NoLevel = false;
    LevelStatus TopStatus = LevelStatus::Ready;
};

// Why the file of `facts` could not be shown, in a few words
// (NotRegularFileText, "no level", or the first level's LevelStatusText);
// empty when it was shown, or when it could not be opened for another
// reason (no such file, no rights).
std::string ShownFailureReason(const ShownTextureFacts& facts);

// A further level read for the owner (AskLevel), handed over once.
struct AskedLevel {
    int32_t Index = 0;
    std::unique_ptr<unMipmap> Level;  // null when it could not be read
    LevelReadFailure Failure = LevelReadFailure::None;
};

// Where each step's texture came from, and what became of preloaded ones.
struct TextureModelCounts {
    uint64_t CacheHits = 0;    // preloaded (or given back) and unchanged on disk
    uint64_t WorkerWaits = 0;  // taken from the worker after waiting for its read
    uint64_t CallerLoads = 0;  // read and decoded on the caller's thread
    uint64_t Preloaded = 0;    // reads of the worker kept as neighbours
    uint64_t StaleStamps = 0;  // preloaded, then found changed on disk
    uint64_t Dropped = 0;      // decoded neighbours let go: left behind or over budget
    uint64_t Cancelled = 0;    // worker reads stopped before their decode
};

// Calls into the model at points where tests can hold it still.
struct TextureModelHooks {
    // On the worker's thread, after a preload's level records are read and
    // before the level is decoded.
    std::function<void(const std::string& path)> BeforePreloadDecode;
    // On the caller's thread, just before a step waits for the worker's read
    // of its file.
    std::function<void(const std::string& path)> BeforeWaitingForWorker;
    // On the level thread, before a level asked for (AskLevel) is read.
    std::function<void(const std::string& path, int32_t index)> BeforeLevelRead;
};

// Who hears how each step's texture turned out; called on the owner's
// thread at the end of Take, with the facts of the file stepped to.
struct TextureModelListener {
    // The texture has its first level: it is now on show.
    std::function<void(const ShownTextureFacts& facts)> NowShowing;
    // The file could not be opened, or its first level could not be read.
    std::function<void(const ShownTextureFacts& facts)> Failed;
};

// The textures of a folder (or folder tree) apart from any window: the file
// list and the position in it, the texture on show (lent to the caller), and
// decoded neighbours, which a worker thread reads ahead of the steps.
//
// Everything here is called from one thread, the owner's, which owns the
// list and the cache of neighbours; the worker gets paths and gives back
// finished reads through its mailbox.
class TextureModel {
public:
    explicit TextureModel(const TextureModelSettings& settings = TextureModelSettings());
    ~TextureModel();
    TextureModel(const TextureModel&) = delete;
    TextureModel& operator=(const TextureModel&) = delete;

    // Full paths of the listed textures, in scan order, and the position in
    // the list. The owner sets them; each Take reads them to choose the
    // neighbours to preload.
    std::vector<std::string> FileList;
    int32_t FileIndex = 0;

    // The direction of the steps to come (Forward until told otherwise).
    void SetTravel(Travel travel);
    Travel TravelDirection() const { return travel_; }

    // Moves through FileList. Each returns true when there is a position to
    // show (FileList[FileIndex]), and false, leaving everything as it was,
    // when there is none: an empty list, or First or Last already there.
    // Next and Previous wrap around at either end (so a list of one steps
    // to the same file again); a FileIndex outside the list steps to the
    // first or to the last. Next, First and GoTo set the travel Forward;
    // Previous and Last set it Backward.
    bool Next();
    bool Previous();
    bool First();
    bool Last();
    // `index` outside the list: false.
    bool GoTo(int32_t index);
    // A folder's listing (from FolderScan) becomes FileList, at the entry
    // equal to `named`, or at the first when there is none; the steps to come go
    // Forward. True when the listing holds anything.
    bool OpenFolder(std::vector<std::string> listing, const std::string& named = std::string());

    // The texture of `path` for the step to it. A preloaded copy is handed
    // over when the file is unchanged on disk (same file, size and
    // modification time); when the worker is reading that file now, the step
    // waits for it; otherwise the file is read and decoded here. Then the
    // neighbours of FileIndex in FileList are planned: next, previous, one
    // further in the direction of travel; queued work for anything else is
    // dropped.
    TakenTexture Take(const std::string& path);

    // Level `index` (1 up to its Levels.size() - 1) of the texture last
    // handed out by Take, while the owner still holds it: read now from its
    // file and decoded exactly as a full load decodes that level, on the
    // caller's thread. Null with `failure` set when there is no such level
    // (or the texture was given back), the file is no longer the one the
    // texture was read from (its stamp differs, or it was written to during
    // that read), its bytes cannot be read, or memory runs short.
    std::unique_ptr<unMipmap> ReadLevel(int32_t index, LevelReadFailure& failure);

    // The same read and decode off the caller's thread: level `index` of the
    // texture last handed out by Take is read on a thread of the model's
    // (started at the first ask), and handed over by TakeLevel. Whatever was
    // asked before is dropped, as it is by the next Take or GiveBack: a level
    // asked for and then left is never handed over. A level that cannot be
    // asked for at all (no such level, or a texture whose file did not hold
    // still while it was read) is finished at once: AwaitLevel is true.
    void AskLevel(int32_t index);
    // The level asked for, once finished; nothing while it is under way or
    // when nothing is asked.
    std::optional<AskedLevel> TakeLevel();
    // Waits for the level asked for, at most `ms` milliseconds (negative: as
    // long as it takes); true when TakeLevel has it.
    bool AwaitLevel(double ms);
    // Forgets the level asked for.
    void DropLevel();
    // Called on the level thread (with its mailbox locked) each time a level
    // asked for is finished: it may only pass word on to the owner's thread,
    // which then calls TakeLevel.
    void SetLevelNotice(std::function<void()> notice);

    // What the file of the texture last handed out by Take says about itself
    // (path, size, format, level records, header tags), as read for that
    // step; also for a file that failed to open or to show its first level.
    const ShownTextureFacts& ShownFacts() const { return facts_; }

    // The texture the owner showed, once it moves on. The model may keep it
    // as a neighbour; anything else (a texture it did not hand out, or one
    // changed since) is released.
    void GiveBack(TexturePtr texture);

    // The texture on show, held here for an owner that shows one at a time:
    // a texture from Take, or one made elsewhere (a picture's encoding
    // decoded back). Show puts `texture` on show in place of the one there,
    // which goes back as GiveBack takes it; GiveBackShown leaves nothing on
    // show. Give the texture on show back before the Take of the next step,
    // so that the model can keep it as a neighbour.
    void Show(TexturePtr texture);
    void GiveBackShown();
    // Releases all the texture on show holds; it stays on show, empty (a
    // header of type 0 and no level), until it goes back.
    void ResetShown();
    bool HasShown() const { return onShow_ != nullptr; }
    // Level `index` of the texture on show as it holds it (a texture from
    // Take holds its first level only); null when there is none.
    const unMipmap* LevelOnShow(int32_t index) const;
    // The type code of the texture on show (0: none).
    uint16_t TypeOnShow() const;
    // The label of format `type` as the texture on show would read it: a
    // palette counts the colours of the palette on show.
    std::string FormatLabel(uint16_t type) const;

    // Blocks until the worker has nothing queued or under way, and takes in
    // what it finished; so does the level thread (a level it finishes stays
    // for TakeLevel).
    void WaitUntilIdle();
    // Paths the worker is reading or has queued, in order.
    std::vector<std::string> PendingPreloads() const;
    // Paths of the decoded neighbours held now, nearest first.
    std::vector<std::string> CachedPaths();
    TextureModelCounts Counts() const;
    void SetHooks(TextureModelHooks hooks);
    void SetListener(TextureModelListener listener);
    const TextureModelSettings& Settings() const { return settings_; }

private:
    struct Neighbour {
        std::string Path;
        TopLevelRead Read;
    };
    // The texture lent to the owner, to recognise it when it comes back.
    struct Lent {
        const unTexture* Texture = nullptr;
        const uint8_t* Pixels = nullptr;
        std::string Path;
        TopLevelRead Rest;  // stamp, records and pixel capacity; no texture
    };

    void TakeInFinished();
    void NoteFacts(const std::string& path, const TopLevelRead& read);
    bool Unchanged(const TopLevelRead& read, const std::string& path) const;
    void Release(TopLevelRead& read);
    size_t CachedBytes() const;
    std::vector<std::string> NeighbourPaths() const;
    void PlanAround(const std::string& shownPath);
    // FileList's size when it can be indexed by FileIndex; 0 otherwise.
    int32_t ListCount() const;
    bool MoveTo(int32_t index, Travel travel);

    TextureModelSettings settings_;
    BufferPool& pool_;
    TextureModelHooks hooks_;
    TextureModelListener listener_;
    Travel travel_ = Travel::Forward;
    std::vector<Neighbour> cache_;
    std::vector<std::string> plan_;  // neighbours wanted now, nearest first
    Lent lent_;
    TexturePtr onShow_;
    ShownTextureFacts facts_;
    TextureModelCounts counts_;
    uint64_t levelTickets_ = 0;
    std::optional<AskedLevel> refusedLevel_;  // an ask finished at once
    std::function<void()> levelNotice_;
    std::unique_ptr<LevelWorker> levelWorker_;  // from the first AskLevel
    std::unique_ptr<PreloadWorker> worker_;     // none while preloading is off
};
