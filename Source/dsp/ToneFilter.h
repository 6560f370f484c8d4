#pragma once

#include "dsp/Biquad.h"

#include <array>
#include <cstddef>

namespace quillarbor
{
/** The reverb's swept band-pass: sixteen band-pass designs from about 320 Hz to 2.3 kHz,
    stored as rows, between which the section's coefficients are interpolated so that
    moving the tone never designs a filter on the audio thread. */
struct ToneFilter
{
    static constexpr int row_count = 16;
    /** The Q of each row. */
    static const std::array<float, row_count> row_q;

    /** Centre frequency of each row: four log-spaced points from 320 Hz, eight from 600 Hz
        to 1.6 kHz, four more up to 2.3 kHz. */
    static std::array<float, row_count> RowFrequencies() noexcept;

    explicit ToneFilter (size_t sampleRate) noexcept;

    /** Loads the coefficients for a position in the table (0 the first row, 1 the last)
        unless the position is where the section already stands. The position is clamped
        into the table first, so a position above 1, below 0 or NaN reads no row outside it.
        The history is kept, so a moving tone does not click. Returns true when the
        coefficients were reloaded. */
    bool SetPosition (float position) noexcept;

    /** Empty until the first SetPosition: all coefficients and history zero. */
    Biquad section;
    float last_position = -1.0f;
    std::array<BiquadCoefs, row_count> rows;
};

/** n points from lo to hi spaced evenly on a log scale, in float (n is 5 or 8). */
float log_spaced (float lo, float hi, int n, int k) noexcept;
} // namespace quillarbor
