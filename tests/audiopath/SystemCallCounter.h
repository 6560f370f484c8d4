#pragma once

#include <cstddef>

/** Counts, on the current thread, calls that lock a mutex or touch the file system
    (open, stat, mkdir, ...) while a scope is active. The counting replacements of those
    C library functions live in SystemCallCounter.cpp and forward to the real ones. */
namespace system_call_counter
{
struct Counts
{
    std::size_t locks = 0;
    std::size_t file_calls = 0;
};

void Start() noexcept;
Counts Stop() noexcept;
} // namespace system_call_counter
