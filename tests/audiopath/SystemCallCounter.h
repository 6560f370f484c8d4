#pragma once

#include <cstddef>

/** Counts, on the current thread, calls that lock a mutex, touch the file system (open,
    stat, mkdir, ...) or take heap memory from the C library (malloc and its kin, which
    JUCE's buffers use directly and operator new uses underneath) while a scope is active.
    The counting replacements of those C library functions live in SystemCallCounter.cpp
    and forward to the real ones; under a sanitizer, which owns the heap, the heap calls are
    counted through its allocation hook instead. */
namespace system_call_counter
{
struct Counts
{
    std::size_t locks = 0;
    std::size_t file_calls = 0;
    std::size_t heap_calls = 0;
};

void Start() noexcept;
Counts Stop() noexcept;
} // namespace system_call_counter
