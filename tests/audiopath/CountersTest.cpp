// The counters that the real-time tests rely on see every form of allocation, in a normal
// build and under a sanitizer (which owns the allocator and checks that each block goes back
// the way it came).
#include "AllocationCounter.h"
#include "SystemCallCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{
struct alignas (64) Aligned
{
    char bytes[64];
};

struct Form
{
    std::string name;
    std::function<void()> allocate_and_free;
};

TEST (Counters, EveryFormOfNewIsCountedAndGoesBackThroughItsDelete)
{
    // volatile: a pair may not be optimised away.
    const std::vector<Form> forms {
        { "new", [] { int* volatile p = new int (1); delete p; } },
        { "new[]", [] { int* volatile p = new int[4]; delete[] p; } },
        { "aligned new", [] { Aligned* volatile p = new Aligned; delete p; } },
        { "aligned new[]", [] { Aligned* volatile p = new Aligned[2]; delete[] p; } },
        { "nothrow new", [] { int* volatile p = new (std::nothrow) int (1); delete p; } },
        { "nothrow new[]", [] { int* volatile p = new (std::nothrow) int[4]; delete[] p; } },
        { "aligned nothrow new", [] { Aligned* volatile p = new (std::nothrow) Aligned; delete p; } },
        { "aligned nothrow new[]", [] { Aligned* volatile p = new (std::nothrow) Aligned[2]; delete[] p; } },
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        ScopedAllocationCount count;
        form.allocate_and_free();
        EXPECT_EQ (count.Stop(), 1u);
    }
}

TEST (Counters, EveryCLibraryHeapCallIsCounted)
{
    const std::vector<Form> forms {
        { "malloc", [] { void* volatile p = std::malloc (16); std::free (p); } },
        { "calloc", [] { void* volatile p = std::calloc (4, 4); std::free (p); } },
        { "realloc", [] { void* volatile p = std::realloc (nullptr, 16); std::free (p); } },
        { "aligned_alloc", [] { void* volatile p = std::aligned_alloc (64, 64); std::free (p); } },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 64) == 0) std::free (p); } },
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        system_call_counter::Start();
        form.allocate_and_free();
        EXPECT_GE (system_call_counter::Stop().heap_calls, 1u);
    }
}
} // namespace
