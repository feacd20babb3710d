#pragma once
// Skips for what the machine may lack. A test that needs a desktop tool or a
// part of the build that is not there skips; but a skipped test counts as
// passed in ctest, so tools/test.sh sets RUVO_REQUIRE_ALL_TESTS=1 for the
// runs that must run everything (the plain and the sanitized suite), and
// there the missing piece fails the test instead.
//
// Skips that hold wherever the test runs stay plain GTEST_SKIP, with their
// reason beside them: the forked signal test under ThreadSanitizer, and the
// address-space limits under the sanitizers (both run in the plain build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace ruvo_test {

// True when RUVO_REQUIRE_ALL_TESTS is 1: no test may skip.
inline bool EveryTestRequired() {
    const char* value = std::getenv("RUVO_REQUIRE_ALL_TESTS");
    return value && std::string_view(value) == "1";
}

}  // namespace ruvo_test

// Skips the current test for `reason`, or fails it when every test must run.
// Returns from the current function, as GTEST_SKIP and FAIL do.
#define RUVO_SKIP_UNLESS_REQUIRED(reason)                                                    \
    do {                                                                                     \
        if (ruvo_test::EveryTestRequired()) {                                                \
            FAIL() << (reason) << ", and RUVO_REQUIRE_ALL_TESTS=1 says every test must run"; \
        }                                                                                    \
        GTEST_SKIP() << (reason);                                                            \
    } while (false)
