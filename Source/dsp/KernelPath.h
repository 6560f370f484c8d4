#pragma once

namespace quillarbor
{
/** Which build of the hot kernels runs: the SSE2 one every x86-64 processor has, or the
    same code built for AVX2 (wider registers and three-operand instructions, no fused
    multiply-add), whose results are the same bits. */
enum class kernel_path_t
{
    sse2,
    avx2,
};

/** The widest path this processor can run, decided once per process: AVX2 when the CPU has
    it, unless the environment variable ZELTH_FORCE_SSE2 is "1" (tests run the narrow path
    on machines that have the wide one). */
kernel_path_t chosen_kernel_path() noexcept;

/** Whether this processor can run the path at all (SSE2 always; AVX2 when the CPU has it). */
bool kernel_path_available (kernel_path_t path) noexcept;

/** The name of a path, for benchmark and test labels. */
const char* kernel_path_name (kernel_path_t path) noexcept;
} // namespace quillarbor

/** Marks a function to be built for AVX2 without fused multiply-add; empty where the
    compiler or the target cannot do so (the SSE2 build then serves both paths). */
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #define QUILLARBOR_WIDE_TARGET [[gnu::target ("avx2,no-fma")]]
 #define QUILLARBOR_HAS_WIDE_TARGET 1
#else
 #define QUILLARBOR_WIDE_TARGET
 #define QUILLARBOR_HAS_WIDE_TARGET 0
#endif
