/*
 * Puts each block taken on a guarding thread at the end of a mapping of its own, just before an
 * unreadable page. It records that mapping in a fixed table so Free can tell guarded blocks from
 * others. Allocate returns null whenever it cannot guard.
 */
#include "GuardedAllocations.h"

#include "Sanitizers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
thread_local bool guarding = false;

struct mapping_t
{
    std::atomic<void*> block { nullptr };
    void* base = nullptr;
    std::size_t length = 0;
};

// Few blocks are alive at once in a guarded scope; beyond these, blocks come from malloc.
mapping_t mappings[4096];
std::atomic<int> alive { 0 };

constexpr unsigned char filler = 0xa5;
constexpr std::size_t alignment = alignof (std::max_align_t);
} // namespace

namespace guarded_allocations
{
void Start() noexcept
{
#if ! defined(ZELTH_SANITIZER_OWNS_THE_HEAP)
    guarding = true;
#endif
}

void Stop() noexcept
{
    guarding = false;
}

void* Allocate (std::size_t size) noexcept
{
    if (! guarding)
        return nullptr;
    const auto page = static_cast<std::size_t> (::sysconf (_SC_PAGESIZE));
    // Rounds up to whole pages and adds the guard page: with 4096-byte pages, 16-byte alignment
    // and size 100, (100 + 16 + 4095) / 4096 * 4096 + 4096 = 8192.
    const auto length = (size + alignment + page - 1) / page * page + page;
    void* base = ::mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    auto* guard = static_cast<unsigned char*> (base) + length - page;
    if (::mprotect (guard, page, PROT_NONE) != 0)
    {
        ::munmap (base, length);
        return nullptr;
    }
    std::memset (base, filler, length - page);
    // The block ends fewer than alignment filler bytes before the guard: a block of size 100 ends
    // 12 bytes short of it.
    auto* block = reinterpret_cast<void*> ((reinterpret_cast<std::uintptr_t> (guard) - size) / alignment * alignment);
    for (auto& mapping : mappings)
    {
        void* expected = nullptr;
        // Claiming the slot with base first keeps other threads off it until block is stored.
        if (mapping.block.load() == nullptr && mapping.block.compare_exchange_strong (expected, base))
        {
            mapping.base = base;
            mapping.length = length;
            mapping.block.store (block);
            ++alive;
            return block;
        }
    }
    ::munmap (base, length);
    return nullptr;
}

bool Free (void* block) noexcept
{
    // With no guarded block alive, nothing can match, so the table is not searched.
    if (block == nullptr || alive.load() == 0)
        return false;
    for (auto& mapping : mappings)
        if (mapping.block.load() == block)
        {
            ::munmap (mapping.base, mapping.length);
            --alive;
            mapping.block.store (nullptr);
            return true;
        }
    return false;
}
} // namespace guarded_allocations
