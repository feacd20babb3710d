#pragma once
// One thread that turns the picture the viewer shows into the texture it
// will make (library/PictureAsTexture.h). A large picture is encoded twice:
// quickly first, its top level alone, so that it shows at once, then at
// final quality with every level. The owner
// talks to the thread only through a mailbox: a path goes in, finished
// stages come out, each moved across under the mailbox's lock, so nothing
// the two threads hold is ever shared. Asking for another picture drops the
// work for the one before: its encoding stops at the next level, and no
// stage of it is handed over.
//
// All members except the thread's own are called from the owner's thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "library/PictureAsTexture.h"

struct PicturePreviewSettings {
    // Pictures of more pixels than this show a quick encoding (the
    // encoder's Preview quality) before the final one: a final encoding of
    // 512 x 512 takes about a tenth of a second, of 2048 x 2048 over a second.
    size_t QuickFirstAbovePixels = size_t(512) * 512;
};

// One stage of a picture's preview, handed over once.
struct PicturePreview {
    uint64_t Ticket = 0;
    std::string Path;
    std::string Format;  // of the picture: "PNG", "TGA", "BMP" or "JPEG"
    int32_t Width = 0;   // of the picture
    int32_t Height = 0;
    // The last stage of this picture: no other follows.
    bool Final = false;
    // Empty when Made holds the texture; else why the picture cannot be
    // shown as a texture (unreadable, or refused by the encoder).
    std::string Problem;
    PictureTexture Made;
};

class PicturePreviewWorker {
public:
    explicit PicturePreviewWorker(const PicturePreviewSettings& settings = PicturePreviewSettings());
    // Stops the work under way at its next level and joins the thread.
    ~PicturePreviewWorker();
    PicturePreviewWorker(const PicturePreviewWorker&) = delete;
    PicturePreviewWorker& operator=(const PicturePreviewWorker&) = delete;

    // Starts on the picture at `path` in place of anything asked before;
    // returns the ticket its stages carry.
    uint64_t Ask(const std::string& path);
    // Forgets the picture asked for: none of its stages is handed over.
    void Drop();

    // The newest finished stage of the picture asked for (an earlier one not
    // taken is dropped); nothing while none is finished.
    std::optional<PicturePreview> Take();
    // Waits at most `ms` milliseconds (negative: as long as it takes) for a
    // stage of the picture asked for -- with `finalOnly`, for its final
    // stage. True when Take has it; false at once when nothing is asked or
    // the stage waited for was already taken.
    bool Await(double ms, bool finalOnly = false);

    // Called on the worker's thread, with the mailbox locked, each time a
    // stage is finished: it may only pass word on to the owner's thread,
    // which then calls Take.
    void SetNotice(std::function<void()> notice);
    // Called on the worker's thread before each encoding of a picture, with
    // its path and quality (for tests that hold the worker still).
    void SetBeforeEncoding(std::function<void(const std::string& path, EncodeQuality quality)> hook);

    // Pictures whose work was stopped, or whose finished stage was thrown
    // away, because the owner had moved on.
    uint64_t Dropped() const;

private:
    void Serve();
    void Work(uint64_t ticket, const std::string& path);
    bool Current(uint64_t ticket) const;
    // Hands the stage over when its ticket is still the one asked for.
    void Deliver(PicturePreview stage);

    const PicturePreviewSettings settings_;

    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable stageFinished_;
    uint64_t ticket_ = 0;       // of the picture asked for
    std::string path_;          // of the picture asked for
    bool started_ = true;       // the worker has taken up ticket_
    bool outstanding_ = false;  // ticket_'s final stage is not finished yet
    std::optional<PicturePreview> finished_;
    std::function<void()> notice_;
    std::function<void(const std::string&, EncodeQuality)> beforeEncoding_;
    uint64_t dropped_ = 0;
    bool stopping_ = false;

    std::thread thread_;  // last: starts once everything above exists
};
