#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace quillarbor
{
/** Fills an N-entry table from a curve sampled over [0, 2 range): the curve is held once it
    would fall after x = 1 and frozen from x = 2, scaled by 0.99, and its first 50 entries are
    blended toward a straight line from 0 so the table starts at exactly 0. */
template <std::size_t N, typename Curve>
std::array<float, N> fill_waveshaper_table (Curve&& curve, float range)
{
    static_assert (N > 50, "the blend toward zero needs more than 50 entries");
    std::array<float, N> table {};
    float previous = 0.0f;
    for (std::size_t i = 0; i < N; ++i)
    {
        const float x = static_cast<float> (i) * (range + range) * (1.0f / static_cast<float> (N));
        float v = curve (x);
        if ((previous > v && x > 1.0f) || x >= 2.0f)
            v = previous;
        previous = v;
        table[i] = v * 0.99f;

        if (i == 50)
        {
            const float d = table[50];
            for (std::size_t j = 0; j < 50; ++j)
            {
                const float t = static_cast<float> (j) / 51.0f;
                table[j] = (table[j] - t * d) * t + t * d;
            }
        }
    }
    return table;
}

/** The grit stage's waveshaper table from a fifth-order polynomial, coefficients from the
    highest power down (c0 x^5 ... c5). The unsigned argument is unused. */
template <std::size_t N>
std::array<float, N> ws_lut_helper (const std::array<double, 6>& c, float range, unsigned)
{
    const auto polynomial = [c] (float xf) -> float
    {
        const double x = xf;
        return static_cast<float> ((c[1] * std::pow (x, 4.0) + c[0] * std::pow (x, 5.0)) + c[2] * std::pow (x, 3.0)
                                   + c[3] * std::pow (x, 2.0) + c[4] * x + c[5]);
    };
    return fill_waveshaper_table<N> (polynomial, range);
}

/** Odd-symmetric lookup of a 256-entry waveshaper table at u (table step 1/128).
    The range test comes before the cast to an index, so NaN, infinities and huge inputs
    read the last entry instead of memory outside the table: the result is always finite. */
inline float ws_lookup (const float* table, float u) noexcept
{
    const float p = std::fabs (u) * 128.0f;
    float y;
    if (p < 255.0f) // false for NaN too
    {
        const auto k = static_cast<int> (p);
        y = table[k] + (table[k + 1] - table[k]) * (p - static_cast<float> (k));
    }
    else
    {
        y = table[255];
    }
    return u < 0.0f ? -y : y;
}
} // namespace quillarbor
