#include "library/TextureModel.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "codec/TextureFormatLabel.h"
#include "codec/TextureTypes.h"
#include "library/LevelWorker.h"
#include "library/PreloadWorker.h"
#include "platform/FileStamp.h"
#include "platform/MonotonicClock.h"

namespace {

// The positions Next and Previous move to: past either end of the list (or
// from outside it) they wrap around.
int32_t NextIndex(int64_t index, int32_t count) { return index + 1 >= count || index + 1 < 0 ? 0 : int32_t(index + 1); }
int32_t PreviousIndex(int64_t index, int32_t count) {
    return index - 1 < 0 || index - 1 >= count ? count - 1 : int32_t(index - 1);
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

bool HasLevel(const TopLevelRead& read) {
    return read.Texture && read.Texture->Mipmaps[0] && read.Texture->Mipmaps[0]->Data;
}

}  // namespace

TextureModelSettings TextureModelSettingsFromEnvironment() {
    TextureModelSettings settings;
    settings.PreloadMinFileBytes = int64_t(256) << 10;
    if (const char* bytes = std::getenv("RUVO_PRELOAD_MIN_BYTES")) settings.PreloadMinFileBytes = std::atoll(bytes);
    if (const char* preload = std::getenv("RUVO_PRELOAD")) {
        const std::string value(preload);
        if (value == "0" || value == "off") settings.Preload = false;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0)
        settings.PreloadBudget = std::min(settings.PreloadBudget, size_t(pages) * size_t(pageBytes) / 8);
    return settings;
}

TextureModel::TextureModel(const TextureModelSettings& settings)
    : settings_(settings), pool_(settings.Pool ? *settings.Pool : SharedBufferPool()) {
    if (settings_.Preload) worker_ = std::make_unique<PreloadWorker>(pool_, settings_.PreloadBudget);
}

// The workers stop first; the neighbours decoded go with the cache.
TextureModel::~TextureModel() {
    levelWorker_.reset();
    worker_.reset();
}

void TextureModel::SetTravel(Travel travel) { travel_ = travel; }

int32_t TextureModel::ListCount() const {
    return FileList.size() > size_t(INT32_MAX) ? 0 : static_cast<int32_t>(FileList.size());
}

bool TextureModel::MoveTo(int32_t index, Travel travel) {
    FileIndex = index;
    travel_ = travel;
    return true;
}

bool TextureModel::Next() {
    const int32_t count = ListCount();
    return count > 0 && MoveTo(NextIndex(FileIndex, count), Travel::Forward);
}

bool TextureModel::Previous() {
    const int32_t count = ListCount();
    return count > 0 && MoveTo(PreviousIndex(FileIndex, count), Travel::Backward);
}

bool TextureModel::First() { return ListCount() > 0 && FileIndex != 0 && MoveTo(0, Travel::Forward); }

bool TextureModel::Last() {
    const int32_t count = ListCount();
    return count > 0 && FileIndex != count - 1 && MoveTo(count - 1, Travel::Backward);
}

bool TextureModel::GoTo(int32_t index) { return index >= 0 && index < ListCount() && MoveTo(index, Travel::Forward); }

bool TextureModel::OpenFolder(std::vector<std::string> listing, const std::string& named) {
    FileList = std::move(listing);
    FileIndex = 0;
    for (size_t i = FileList.size(); i-- > 0;) {
        if (FileList[i] == named) {
            FileIndex = static_cast<int32_t>(i);
            break;
        }
    }
    travel_ = Travel::Forward;
    return !FileList.empty();
}

TakenTexture TextureModel::Take(const std::string& path) {
    const double started = MonotonicMilliseconds();
    DropLevel();
    lent_ = Lent();
    TopLevelRead read;
    bool ready = false;
    if (worker_) {
        // Queued work waits for the new plan; a read of this very file, or of
        // a neighbour of the new position, goes on.
        std::vector<std::string> wanted = NeighbourPaths();
        wanted.push_back(path);
        TakeInFinished();
        worker_->Plan({}, std::move(wanted), CachedBytes());
        const auto cached =
            std::find_if(cache_.begin(), cache_.end(), [&](const Neighbour& n) { return n.Path == path; });
        std::optional<PreloadWorker::Finished> awaited;
        if (cached != cache_.end()) {
            read = std::move(cached->Read);
            cache_.erase(cached);
        } else {
            awaited = worker_->AwaitRead(path, [&] {
                if (hooks_.BeforeWaitingForWorker) hooks_.BeforeWaitingForWorker(path);
            });
            if (awaited) read = std::move(awaited->Read);
        }
        if (HasLevel(read) && Unchanged(read, path)) {
            ready = true;
            ++(awaited ? counts_.WorkerWaits : counts_.CacheHits);
        } else {
            // Replaced, deleted or unreadable since: read afresh below, so
            // that its errors show as for any other load.
            if (HasLevel(read)) ++counts_.StaleStamps;
            Release(read);
        }
    }
    if (!ready) {
        read = ReadTopLevel(path, pool_);
        ++counts_.CallerLoads;
    }

    TakenTexture taken;
    taken.WaitedMs = MonotonicMilliseconds() - started;
    taken.Levels = read.Levels;
    NoteFacts(path, read);
    if (HasLevel(read)) {
        lent_.Texture = read.Texture.get();
        lent_.Pixels = read.Texture->Mipmaps[0]->Data.get();
        lent_.Path = path;
    }
    taken.Texture = std::move(read.Texture);
    lent_.Rest = std::move(read);
    PlanAround(path);
    const bool showing = taken.Texture && taken.Texture->Mipmaps[0];
    if (const auto& report = showing ? listener_.NowShowing : listener_.Failed) report(facts_);
    return taken;
}

std::unique_ptr<unMipmap> TextureModel::ReadLevel(int32_t index, LevelReadFailure& failure) {
    failure = LevelReadFailure::NoSuchLevel;
    const std::vector<LevelRecord>& levels = lent_.Rest.Levels;
    if (!lent_.Texture || index < 1 || size_t(index) >= levels.size()) return nullptr;
    failure = LevelReadFailure::FileChanged;
    if (!lent_.Rest.Stable) return nullptr;
    return ReadLevelOfFile(lent_.Path, lent_.Rest.Stamp, *lent_.Texture, levels[size_t(index)], pool_, failure);
}

void TextureModel::GiveBack(TexturePtr texture) {
    // Anything but the texture handed out is simply released with its handle.
    if (!texture || texture.get() != lent_.Texture) return;
    DropLevel();
    Lent lent = std::move(lent_);
    lent_ = Lent();
    // Only as it was handed out can it stand for its file again.
    const unTexture& t = *texture;
    const bool asLent = t.MipCount == 1 && t.Mipmaps[0] && t.Mipmaps[0]->Data &&
                        t.Mipmaps[0]->Data.get() == lent.Pixels && !t.Mipmaps[1];
    if (!asLent) return;
    lent.Rest.Texture = std::move(texture);
    if (worker_ && lent.Rest.Stamp.Size >= settings_.PreloadMinFileBytes)
        cache_.push_back({std::move(lent.Path), std::move(lent.Rest)});
    else Release(lent.Rest);
}

void TextureModel::Show(TexturePtr texture) {
    GiveBackShown();
    onShow_ = std::move(texture);
}

void TextureModel::GiveBackShown() {
    if (onShow_) GiveBack(std::move(onShow_));
}

void TextureModel::ResetShown() {
    if (onShow_) ResetTexture(*onShow_);
}

const unMipmap* TextureModel::LevelOnShow(int32_t index) const {
    if (!onShow_ || index < 0 || index >= MaxMipmaps) return nullptr;
    return onShow_->Mipmaps[index].get();
}

uint16_t TextureModel::TypeOnShow() const { return onShow_ ? onShow_->Type : TextureType::None; }

std::string TextureModel::FormatLabel(uint16_t type) const {
    return TextureFormatLabel(type, onShow_ ? onShow_->PaletteSize : 0);
}

void TextureModel::AskLevel(int32_t index) {
    DropLevel();
    const std::vector<LevelRecord>& levels = lent_.Rest.Levels;
    LevelReadFailure failure = LevelReadFailure::None;
    if (!lent_.Texture || index < 1 || size_t(index) >= levels.size()) failure = LevelReadFailure::NoSuchLevel;
    else if (!lent_.Rest.Stable) failure = LevelReadFailure::FileChanged;
    if (failure != LevelReadFailure::None) {
        refusedLevel_ = AskedLevel{index, nullptr, failure};
        return;
    }
    if (!levelWorker_) {
        levelWorker_ = std::make_unique<LevelWorker>(pool_);
        levelWorker_->SetNotice(levelNotice_);
        levelWorker_->SetBeforeRead(hooks_.BeforeLevelRead);
    }
    // The worker gets a copy of what it reads: the owner may let the
    // texture go while the level is under way.
    LevelWorker::Request request;
    request.Ticket = ++levelTickets_;
    request.Index = index;
    request.Path = lent_.Path;
    request.Stamp = lent_.Rest.Stamp;
    request.Header.reset(new unTexture());
    CopyTextureHeader(*lent_.Texture, *request.Header);
    request.Level = levels[size_t(index)];
    levelWorker_->Ask(std::move(request));
}

std::optional<AskedLevel> TextureModel::TakeLevel() {
    std::optional<AskedLevel> taken;
    if (refusedLevel_) {
        taken.swap(refusedLevel_);
    } else if (levelWorker_) {
        if (std::optional<LevelWorker::Finished> finished = levelWorker_->Take())
            taken = AskedLevel{finished->Index, std::move(finished->Level), finished->Failure};
    }
    return taken;
}

bool TextureModel::AwaitLevel(double ms) {
    if (refusedLevel_) return true;
    return levelWorker_ && levelWorker_->Await(ms);
}

void TextureModel::DropLevel() {
    refusedLevel_.reset();
    if (levelWorker_) levelWorker_->Drop();
}

void TextureModel::SetLevelNotice(std::function<void()> notice) {
    levelNotice_ = std::move(notice);
    if (levelWorker_) levelWorker_->SetNotice(levelNotice_);
}

std::string ShownFailureReason(const ShownTextureFacts& facts) {
    if (facts.NotRegular) return NotRegularFileText;
    if (!facts.Opened) return std::string();
    if (facts.NoLevel) return "no level";
    return LevelStatusText(facts.TopStatus);
}

void TextureModel::NoteFacts(const std::string& path, const TopLevelRead& read) {
    facts_ = ShownTextureFacts();
    facts_.Path = path;
    facts_.Opened = read.Texture != nullptr;
    facts_.NotRegular = read.Refusal == FileRefusal::NotRegular;
    facts_.FileSize = read.FileSize;
    facts_.Levels = read.Levels;
    facts_.Tags = read.Tags;
    if (read.Texture) {
        facts_.Type = read.Texture->Type;
        facts_.PaletteSize = read.Texture->PaletteSize;
    }
    facts_.NoLevel = facts_.Opened && read.Levels.empty();
    facts_.TopStatus = read.TopStatus;
}

void TextureModel::WaitUntilIdle() {
    if (levelWorker_) levelWorker_->WaitUntilIdle();
    if (!worker_) return;
    worker_->WaitUntilIdle();
    TakeInFinished();
}

std::vector<std::string> TextureModel::PendingPreloads() const {
    return worker_ ? worker_->Pending() : std::vector<std::string>();
}

std::vector<std::string> TextureModel::CachedPaths() {
    if (worker_) TakeInFinished();
    std::vector<std::string> paths;
    for (const std::string& planned : plan_) {
        for (const Neighbour& n : cache_)
            if (n.Path == planned && !Contains(paths, planned)) paths.push_back(planned);
    }
    for (const Neighbour& n : cache_)
        if (!Contains(plan_, n.Path)) paths.push_back(n.Path);
    return paths;
}

TextureModelCounts TextureModel::Counts() const {
    TextureModelCounts counts = counts_;
    if (worker_) counts.Cancelled = worker_->Cancelled();
    return counts;
}

void TextureModel::SetHooks(TextureModelHooks hooks) {
    hooks_ = std::move(hooks);
    if (worker_) worker_->SetBeforeDecode(hooks_.BeforePreloadDecode);
    if (levelWorker_) levelWorker_->SetBeforeRead(hooks_.BeforeLevelRead);
}

void TextureModel::SetListener(TextureModelListener listener) { listener_ = std::move(listener); }

void TextureModel::TakeInFinished() {
    for (PreloadWorker::Finished& finished : worker_->TakeFinished()) {
        // Only a level read from a file that held still can stand for it;
        // a failure is read again at the step, to report it as usual.
        if (HasLevel(finished.Read) && finished.Read.Stable) {
            cache_.push_back({std::move(finished.Path), std::move(finished.Read)});
            ++counts_.Preloaded;
        } else {
            Release(finished.Read);
        }
    }
}

bool TextureModel::Unchanged(const TopLevelRead& read, const std::string& path) const {
    FileStamp now;
    return read.Stable && StampOfPath(path, now) && now == read.Stamp;
}

void TextureModel::Release(TopLevelRead& read) { ReleaseToPool(read, pool_); }

size_t TextureModel::CachedBytes() const {
    size_t bytes = 0;
    for (const Neighbour& n : cache_) bytes += n.Read.PixelCapacity;
    return bytes;
}

std::vector<std::string> TextureModel::NeighbourPaths() const {
    std::vector<std::string> paths;
    if (FileList.empty() || FileList.size() > size_t(INT32_MAX)) return paths;
    const int32_t count = static_cast<int32_t>(FileList.size());
    const bool forward = travel_ == Travel::Forward;
    const int32_t ahead = forward ? NextIndex(FileIndex, count) : PreviousIndex(FileIndex, count);
    const int32_t behind = forward ? PreviousIndex(FileIndex, count) : NextIndex(FileIndex, count);
    const int32_t further = forward ? NextIndex(ahead, count) : PreviousIndex(ahead, count);
    for (int32_t index : {ahead, behind, further})
        if (!Contains(paths, FileList[index])) paths.push_back(FileList[index]);
    return paths;
}

void TextureModel::PlanAround(const std::string& shownPath) {
    if (!worker_) return;
    plan_ = NeighbourPaths();

    // Neighbours still wanted stay, nearest first, as far as the budget
    // goes; the rest are let go.
    std::vector<Neighbour> kept;
    size_t keptBytes = 0;
    for (const std::string& path : plan_) {
        const auto held =
            std::find_if(cache_.begin(), cache_.end(), [&](const Neighbour& n) { return n.Path == path; });
        if (held == cache_.end()) continue;
        if (keptBytes + held->Read.PixelCapacity <= settings_.PreloadBudget) {
            keptBytes += held->Read.PixelCapacity;
            kept.push_back(std::move(*held));
        } else {
            Release(held->Read);
            ++counts_.Dropped;
        }
        cache_.erase(held);
    }
    for (Neighbour& left : cache_) {
        Release(left.Read);
        ++counts_.Dropped;
    }
    cache_ = std::move(kept);

    std::vector<std::string> queue;
    for (const std::string& path : plan_) {
        const bool held = std::any_of(cache_.begin(), cache_.end(), [&](const Neighbour& n) { return n.Path == path; });
        FileStamp stamp;
        const bool worthIt = settings_.PreloadMinFileBytes <= 0 ||
                             (StampOfPath(path, stamp) && stamp.Size >= settings_.PreloadMinFileBytes);
        if (!held && path != shownPath && worthIt) queue.push_back(path);
    }
    worker_->Plan(std::move(queue), plan_, keptBytes);
}
