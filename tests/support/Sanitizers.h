#pragma once

#include <gtest/gtest.h>

#include <iostream>

/** Which sanitizer this program is built with (scripts/sanitize.sh), for the few things a
    sanitizer changes: it owns the heap (the counters count through its hook), and its overhead
    breaks limits of time, memory, page faults and thread counts that hold in a normal build. */
#if defined(__SANITIZE_ADDRESS__)
#define ZELTH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTH_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZELTH_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELTH_THREAD_SANITIZER 1
#endif
#endif
#if defined(ZELTH_ADDRESS_SANITIZER) || defined(ZELTH_THREAD_SANITIZER)
#define ZELTH_SANITIZER_OWNS_THE_HEAP 1 // malloc, free and their kin are its own
#endif

namespace sanitizers
{
/** The sanitizer's name, or nullptr in a normal build. */
#if defined(ZELTH_ADDRESS_SANITIZER)
inline constexpr const char* active = "AddressSanitizer";
#elif defined(ZELTH_THREAD_SANITIZER)
inline constexpr const char* active = "ThreadSanitizer";
#else
inline constexpr const char* active = nullptr;
#endif

/** Whether to check a limit that only a sanitizer's overhead breaks: true in a normal build.
    Under a sanitizer false, and the test says so on its output and in its record (property
    "unchecked_limit"); the rest of the test runs and is checked as always. */
inline bool CheckLimit (const char* limit)
{
    if (active == nullptr)
        return true;
    std::cout << "Not checked under " << active << ", whose overhead breaks it: " << limit << '\n';
    ::testing::Test::RecordProperty ("unchecked_limit", limit);
    return false;
}
} // namespace sanitizers

/** Put just before the assertions of such a limit at the end of a test: under a sanitizer the
    test ends there as skipped, saying which limit went unchecked, after everything before it
    has run and been checked. */
#define SKIP_LIMIT_UNDER_SANITIZER(limit)                                                  \
    do                                                                                     \
    {                                                                                      \
        if (! sanitizers::CheckLimit (limit))                                              \
            GTEST_SKIP() << "not checked under " << sanitizers::active << ": " << (limit); \
    } while (false)
