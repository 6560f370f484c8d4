#pragma once

#include <cstddef>

/** Makes a read past the end of memory taken with operator new fault at once, in a normal
    build (AddressSanitizer sees such reads by itself; under a sanitizer this does nothing).

    While a scope is active on a thread, each block that thread takes is placed just before a
    page that cannot be read, and is filled with bytes that are not zero, as reused memory
    is: text read past its terminating zero runs on into that page. Run the code under test in
    a child process (a death test), where the fault ends the child alone. The replaced
    operator new and delete (tests/support/AllocationCounter.cpp) call into this. */
namespace guarded_allocations
{
void Start() noexcept;
void Stop() noexcept;

/** A guarded block for operator new while a scope is active on this thread; null otherwise. */
void* Allocate (std::size_t size) noexcept;

/** Frees a guarded block; false (doing nothing) for any other pointer. */
bool Free (void* block) noexcept;
} // namespace guarded_allocations

class ScopedGuardedAllocations
{
public:
    ScopedGuardedAllocations() noexcept { guarded_allocations::Start(); }
    ~ScopedGuardedAllocations() noexcept { guarded_allocations::Stop(); }

    ScopedGuardedAllocations (const ScopedGuardedAllocations&) = delete;
    ScopedGuardedAllocations& operator= (const ScopedGuardedAllocations&) = delete;
};
