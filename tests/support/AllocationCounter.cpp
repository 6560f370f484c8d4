/*
 * Replaces every global operator new and delete so that allocations made on a thread between
 * allocation_counter::Start and Stop are counted. Plain requests are first offered to
 * guarded_allocations and otherwise served by malloc, while aligned ones go to aligned_alloc.
 * Every delete form routes to one Free, which hands memory to std::free when guarded_allocations
 * does not take it back. The throwing news turn a null result into std::bad_alloc; the nothrow
 * ones return it.
 */
#include "AllocationCounter.h"
#include "GuardedAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
// Both are per thread, so allocations on other threads neither count nor disturb this thread's
// tally.
thread_local bool counting = false;
thread_local std::size_t count = 0;

void Count() noexcept
{
    if (counting)
        ++count;
}

void* Allocate (std::size_t size) noexcept
{
    // Counted before the attempt, so a request that fails still adds one.
    Count();
    if (void* guarded = guarded_allocations::Allocate (size))
        return guarded;
    // malloc(0) may return null, which new must not, so a zero-byte request takes one byte.
    return std::malloc (size == 0 ? 1 : size);
}

void Free (void* p) noexcept
{
    // When guarded_allocations::Free reports false, p came from elsewhere and goes to std::free,
    // which also accepts null.
    if (! guarded_allocations::Free (p))
        std::free (p);
}

void* AllocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    Count();
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc takes sizes in whole multiples of the alignment: 40 bytes at 32 become 64, and
    // zero becomes one alignment unit on the next line.
    size = (size + a - 1) / a * a;
    return std::aligned_alloc (a, size == 0 ? a : size);
}

void* AllocateOrThrow (std::size_t size)
{
    if (void* p = Allocate (size))
        return p;
    throw std::bad_alloc();
}

void* AllocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocation_counter
{
void Start() noexcept
{
    // The count is cleared before counting turns on, so nothing from an earlier scope carries
    // over.
    count = 0;
    counting = true;
}

std::size_t Stop() noexcept
{
    counting = false;
    return count;
}
} // namespace allocation_counter

// The whole family, nothrow forms included: memory that a library takes with one form and
// frees with another (JUCE and Mesa take some with a nothrow new) must come from and go back
// to the same allocator, which a sanitizer checks.
void* operator new (std::size_t size) { return AllocateOrThrow (size); }
void* operator new[] (std::size_t size) { return AllocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return AllocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return AllocateAlignedOrThrow (size, a); }
// The nothrow forms return null on failure instead of throwing, but are counted and served the
// same way.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned (size, a); }
// Every delete form discards size and alignment and hands p to Free, which picks the allocator
// itself.
void operator delete (void* p) noexcept { Free (p); }
void operator delete[] (void* p) noexcept { Free (p); }
void operator delete (void* p, std::size_t) noexcept { Free (p); }
void operator delete[] (void* p, std::size_t) noexcept { Free (p); }
void operator delete (void* p, std::align_val_t) noexcept { Free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { Free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { Free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { Free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { Free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { Free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free (p); }
