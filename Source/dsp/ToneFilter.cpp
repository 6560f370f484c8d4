/*
 * Builds sixteen band-pass coefficient sets once, at construction, and on each SetPosition copies
 * one row, or linearly blends two neighbouring rows, into the single live section. The row
 * frequencies come from three log-spaced runs joined end to end.
 */
#include "dsp/ToneFilter.h"

#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace quillarbor
{
const std::array<float, ToneFilter::row_count> ToneFilter::row_q {
    0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.24f, 0.27f, 0.26f, 0.25f, 0.18f, 0.14f, 0.1f, 0.1f, 0.1f, 0.09f, 0.08f
};

float log_spaced (float lo, float hi, int n, int k) noexcept
{
    // t runs from 0 at k = 0 to 1 at k = n - 1; e.g. lo 320, hi 600, n 5, k 2 gives t 0.5 and the
    // geometric mean, about 438 Hz.
    const float t = n == 5 ? static_cast<float> (k) * 0.25f : static_cast<float> (k) / static_cast<float> (n - 1);
    return std::exp (std::log (lo) + t * (std::log (hi) - std::log (lo)));
}

std::array<float, ToneFilter::row_count> ToneFilter::RowFrequencies() noexcept
{
    std::array<float, row_count> f {};
    for (int k = 0; k < 4; ++k)
        f[static_cast<size_t> (k)] = log_spaced (320.0f, 600.0f, 5, k);
    for (int k = 0; k < 8; ++k)
        f[static_cast<size_t> (4 + k)] = log_spaced (600.0f, 1600.0f, 8, k);
    // k starts at 1 because 1600 Hz is already row 11; rows 12 to 15 run up to 2300 Hz.
    for (int k = 1; k < 5; ++k)
        f[static_cast<size_t> (11 + k)] = log_spaced (1600.0f, 2300.0f, 5, k);
    return f;
}

ToneFilter::ToneFilter (size_t sampleRate) noexcept
{
    section.coefs = BiquadCoefs { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const auto frequencies = RowFrequencies();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Biquad design;
        design_band_pass (design, frequencies[i], row_q[i], sampleRate);
        rows[i] = design.coefs;
    }
}

bool ToneFilter::SetPosition (float position) noexcept
{
    // min/max in this order also send NaN to the first row.
    position = std::min (1.0f, std::max (0.0f, position));
    // last_position starts at -1 and a clamped position is never below 0, so the first call always
    // loads.
    if (! (std::fabs (position - last_position) > 1.1920929e-6f))
        return false;

    // E.g. position 0.5 gives r 7.5: row 7 blended half and half with row 8; position 1 gives r 15
    // and copies row 15.
    const float r = position * static_cast<float> (row_count - 1);
    const int i = std::min (static_cast<int> (r), row_count - 1);
    const float t = r - static_cast<float> (i);
    const BiquadCoefs& lower = rows[static_cast<size_t> (i)];
    BiquadCoefs& c = section.coefs;
    if (t < 1.1920929e-6f)
    {
        c.b1 = lower.b1;
        c.b2 = lower.b2;
        c.c1 = lower.c1;
        c.c2 = lower.c2;
        c.a0 = lower.a0;
        c.b0 = lower.b0;
    }
    else
    {
        const BiquadCoefs& upper = rows[static_cast<size_t> (std::min (i + 1, row_count - 1))];
        const float s = 1.0f - t;
        c.b1 = s * lower.b1 + t * upper.b1;
        c.b2 = s * lower.b2 + t * upper.b2;
        c.c1 = s * lower.c1 + t * upper.c1;
        c.c2 = s * lower.c2 + t * upper.c2;
        c.a0 = s * lower.a0 + t * upper.a0;
        c.b0 = s * lower.b0 + t * upper.b0;
    }
    // Recomputed after a0 is chosen, for both the copy and the blend.
    c.inv_a0 = 1.0f / c.a0;
    last_position = position;
    return true;
}
} // namespace quillarbor
