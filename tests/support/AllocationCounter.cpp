#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t count = 0;

void* Allocate (std::size_t size)
{
    if (counting)
        ++count;
    if (size == 0)
        size = 1;
    if (void* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++count;
    const auto a = static_cast<std::size_t> (alignment);
    size = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, size == 0 ? a : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocation_counter
{
void Start() noexcept
{
    count = 0;
    counting = true;
}

std::size_t Stop() noexcept
{
    counting = false;
    return count;
}
} // namespace allocation_counter

void* operator new (std::size_t size) { return Allocate (size); }
void* operator new[] (std::size_t size) { return Allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return AllocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return AllocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
