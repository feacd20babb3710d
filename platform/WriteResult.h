#pragma once
#include <string>
#include <utility>

// Outcome of writing one file. On failure, Reason says why in a few words
// ("Read-only file", "No space left on device") and the target is unchanged.
struct WriteResult {
    bool Ok = false;
    std::string Reason;

    explicit operator bool() const { return Ok; }
    static WriteResult Success() { return {true, {}}; }
    static WriteResult Failure(std::string why) { return {false, std::move(why)}; }
};
