/*
 * Picks once per process which kernel build runs: AVX2 when the processor reports it and
 * ZELTH_FORCE_SSE2 is not exactly "1", otherwise SSE2. Each answer is cached in a function-local
 * static.
 */
#include "dsp/KernelPath.h"

#include <cstdlib>
#include <cstring>

namespace quillarbor
{
namespace
{
bool cpu_has_avx2() noexcept
{
#if QUILLARBOR_HAS_WIDE_TARGET
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

kernel_path_t detect_kernel_path() noexcept
{
    if (const char* force = std::getenv ("ZELTH_FORCE_SSE2"); force != nullptr && std::strcmp (force, "1") == 0)
        return kernel_path_t::sse2;
    return cpu_has_avx2() ? kernel_path_t::avx2 : kernel_path_t::sse2;
}
} // namespace

bool kernel_path_available (kernel_path_t path) noexcept
{
    // Cached apart from chosen_kernel_path, so a forced SSE2 choice still reports AVX2 as
    // available.
    static const bool avx2 = cpu_has_avx2();
    return path == kernel_path_t::sse2 || avx2;
}

kernel_path_t chosen_kernel_path() noexcept
{
    static const kernel_path_t path = detect_kernel_path();
    return path;
}

const char* kernel_path_name (kernel_path_t path) noexcept
{
    return path == kernel_path_t::avx2 ? "avx2" : "sse2";
}
} // namespace quillarbor
