#pragma once

#include <array>
#include <cstdint>

/** Process-wide sine tables that the low-frequency oscillators read instead of calling
    sin per sample. Built when the module loads, read-only afterwards. */
extern const std::array<float, 256> sine_table_256;
extern const std::array<float, 512> sine_table_512;

/** Linear-interpolated lookup of one sine cycle at phase p in [0, 1). */
template <std::size_t N>
inline float sine_lookup (const std::array<float, N>& table, double phase) noexcept
{
    static_assert ((N & (N - 1)) == 0, "table size must be a power of two");
    const double scaled = phase * static_cast<double> (N);
    const auto k = static_cast<int64_t> (scaled);
    const float a = table[static_cast<std::size_t> (k) & (N - 1)];
    const float b = table[static_cast<std::size_t> (k + 1) & (N - 1)];
    return a + (b - a) * static_cast<float> (scaled - static_cast<double> (k));
}
