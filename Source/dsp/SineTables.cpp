/*
 * Fills the two process-wide sine tables once at load, entry i holding sin(2π·i·step), which
 * sine_lookup then reads and interpolates.
 */
#include "dsp/SineTables.h"

#include <cmath>

namespace
{
template <std::size_t N>
std::array<float, N> BuildSineTable (float step) noexcept
{
    std::array<float, N> table {};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = std::sin (static_cast<float> (i) * 6.2831855f * step);
    return table;
}
} // namespace

// A step of 1/N makes the N entries span exactly one cycle, so sine_lookup's index wrap by mask
// stays continuous.
const std::array<float, 256> sine_table_256 = BuildSineTable<256> (0.00390625f);
const std::array<float, 512> sine_table_512 = BuildSineTable<512> (0.001953125f);
