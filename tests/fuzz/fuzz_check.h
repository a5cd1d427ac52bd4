// What every fuzz target does when a property fails: say which, and abort so libFuzzer
// keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bw::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace bw::fuzz

// The message is built only when the property fails: the targets run millions of checks.
#define BW_FUZZ_CHECK(holds, message)                 \
    do {                                              \
        if (!(holds)) ::bw::fuzz::fail(message);      \
    } while (false)
