#pragma once

#include "dsp/Biquad.h"

#include <cstddef>

/** Designers of the fixed second-order sections (bilinear transform, after the Audio EQ
    Cookbook by R. Bristow-Johnson), computed in double and stored as float.
    The shelves use s = 2 sqrt(A alpha) as their shelf term, where the cookbook has
    2 sqrt(A) alpha: the voicing of the models depends on that form.
    Every design that the guard rejects is replaced by a fixed section that passes the
    signal at half gain, so no section ever holds NaN or unstable coefficients. */
namespace quillarbor
{
void design_low_shelf (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept;
void design_high_shelf (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept;
void design_high_shelf (MonoBiquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept;
void design_peak (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept;
void design_low_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept;
/** Above 200 kHz the corner is at least 40 Hz and a Q above 0.8 is halved. */
void design_high_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept;
void design_high_pass (MonoBiquad& section, float frequency, float q, size_t sampleRate) noexcept;
/** Band-pass with a constant 0 dB peak gain. */
void design_band_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept;
void design_all_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept;

/** True when a design must be replaced by the half-gain fallback: the frequency is too close
    to Nyquist, a denominator coefficient is NaN, a0 is tiny or the denominator at DC is not
    safely positive. */
bool biquad_rejected (float frequency, float rate, float a0, float a1, float a2) noexcept;

/** The shelves' term 2 sqrt(A alpha). */
double shelf_term (double a, double alpha) noexcept;

/** One-pole smoothing factor for a half-life of `ms` milliseconds at `rate` updates per
    second: value = target + (value - target) * factor halves the distance in `ms`.
    0 when the half-life is shorter than a hundredth of an update. */
float half_life_coefficient (float ms, float rate) noexcept;
} // namespace quillarbor
