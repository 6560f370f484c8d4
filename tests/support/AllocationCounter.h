#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations made on the current thread while a scope is active.
    The replaced global operator new and delete (every form) live in AllocationCounter.cpp;
    link it into a test program to use this. */
namespace allocation_counter
{
void Start() noexcept;
std::size_t Stop() noexcept;
} // namespace allocation_counter

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept { allocation_counter::Start(); }
    ~ScopedAllocationCount() noexcept { if (! stopped) allocation_counter::Stop(); }
    std::size_t Stop() noexcept { stopped = true; return allocation_counter::Stop(); }

private:
    bool stopped = false;
};
