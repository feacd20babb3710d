#pragma once
// How the export layer reports failure: every writer returns a WriteResult
// whose Reason is a few words ("Read-only file", or the system's text for
// errno) and leaves the target as it was. SaveBmp alone throws
// std::runtime_error ("Cannot create file ...") for the viewer's exception
// box. PictureOfLevel gives a null image, which the writers refuse.
#include <string>
#include <utility>

// Outcome of writing one export file. On failure, reason says why in a few
// words ("Read-only file", "No space left on device") and the target is unchanged.
struct WriteResult {
    bool Ok = false;
    std::string Reason;

    explicit operator bool() const { return Ok; }
    static WriteResult Success() { return {true, {}}; }
    static WriteResult Failure(std::string why) { return {false, std::move(why)}; }
};
