/*
 * Designs second-order filter sections for the low-pass, high-pass, shelf, peak, band-pass and
 * all-pass shapes, loading them into Biquad or MonoBiquad sections. Every design takes the same
 * path: AngleFor turns frequency, Q and rate into cos, sin and alpha, and a shape formula gives
 * six doubles. Round narrows those to float, then Store either hands them to the section's Init or
 * clears the state and writes a fixed fallback. half_life_coefficient separately turns a time into
 * a per-sample decay factor.
 */
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace quillarbor
{
namespace
{
constexpr double two_pi = 6.283185307179586;

struct Coefficients
{
    // Stored as interleaved pairs in the order Store passes them to Init: a0, b0, a1, b1, a2, b2.
    float a0, b0, a1, b1, a2, b2;
};

struct Angle
{
    double cs, sn, alpha;
};

// Computes w0 = 2π·frequency/rate and alpha = sin(w0)/(2q). For example, 6500 Hz at 48000 Hz with
// q 0.3 gives w0 ≈ 0.851, sin ≈ 0.752 and alpha ≈ 1.25.
Angle AngleFor (float frequency, float q, size_t sampleRate) noexcept
{
    const double w0 = static_cast<double> (frequency) * two_pi / static_cast<double> (sampleRate);
    const double sn = std::sin (w0);
    return { std::cos (w0), sn, sn / (2.0 * static_cast<double> (q)) };
}

// Dividing by 40 rather than 20 gives the square root of the linear gain; -24 dB yields about
// 0.251.
double ShelfGain (float gainDb) noexcept
{
    return std::pow (10.0, static_cast<double> (gainDb) / 40.0);
}

Coefficients Round (double a0, double b0, double a1, double b1, double a2, double b2) noexcept
{
    return { static_cast<float> (a0), static_cast<float> (b0), static_cast<float> (a1),
             static_cast<float> (b1), static_cast<float> (a2), static_cast<float> (b2) };
}

template <typename Section>
void StoreFallback (Section& section) noexcept
{
    for (auto& s : section.state)
        s = 0.0f;
    section.coefs = { 0.0f, 0.0f, -0.0f, -0.0f, 1.0f, 0.5f, 1.0f };
}

// Only a0, a1, a2 and the frequency are checked. shelfRejected lets shelf designs force the
// fallback for a case the shared check does not cover.
template <typename Section>
void Store (Section& section, const Coefficients& c, float frequency, size_t sampleRate, bool shelfRejected) noexcept
{
    if (shelfRejected || biquad_rejected (frequency, static_cast<float> (sampleRate), c.a0, c.a1, c.a2))
        StoreFallback (section);
    else
        section.Init (c.a0, c.b0, c.a1, c.b1, c.a2, c.b2);
}

template <typename Section>
void LowShelf (Section& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const double a = ShelfGain (gainDb);
    const double s = shelf_term (a, alpha);
    const auto c = Round ((a + 1.0) + (a - 1.0) * cs + s,
                          a * ((a + 1.0) - (a - 1.0) * cs + s),
                          -2.0 * ((a - 1.0) + (a + 1.0) * cs),
                          2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
                          (a + 1.0) + (a - 1.0) * cs - s,
                          a * ((a + 1.0) - (a - 1.0) * cs - s));
    // Alpha goes negative when sin(w0) does, for example at a frequency above half the rate, and
    // the square root in shelf_term then gives NaN.
    Store (section, c, frequency, sampleRate, alpha < 0.0 || a < 0.0);
}

template <typename Section>
void HighShelf (Section& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const double a = ShelfGain (gainDb);
    const double s = shelf_term (a, alpha);
    const auto c = Round ((a + 1.0) - (a - 1.0) * cs + s,
                          a * ((a + 1.0) + (a - 1.0) * cs + s),
                          2.0 * ((a - 1.0) - (a + 1.0) * cs),
                          -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
                          (a + 1.0) - (a - 1.0) * cs - s,
                          a * ((a + 1.0) + (a - 1.0) * cs - s));
    Store (section, c, frequency, sampleRate, alpha < 0.0 || a < 0.0);
}

template <typename Section>
void HighPass (Section& section, float frequency, float q, size_t sampleRate) noexcept
{
    // At very high rates a low corner and a sharp Q lose precision in float; keep them tame.
    if (sampleRate > 200000)
    {
        // Only the high-pass designs get this adjustment. At 384000 Hz, a 140 Hz corner with q 0.9
        // is designed with q 0.45, and a 20 Hz corner is raised to 40 Hz.
        frequency = std::max (frequency, 40.0f);
        if (q > 0.8f)
            q *= 0.5f;
    }
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const auto c = Round (1.0 + alpha, (1.0 + cs) / 2.0, -2.0 * cs, -(1.0 + cs), 1.0 - alpha, (1.0 + cs) / 2.0);
    Store (section, c, frequency, sampleRate, false);
}
} // namespace

double shelf_term (double a, double alpha) noexcept
{
    return 2.0 * std::sqrt (a * alpha);
}

// True means the design is rejected. It is rejected when the frequency is above 0.46 of the rate
// (22080 Hz at 48000 Hz), when any of a0, a1 or a2 is NaN, when a0 is at most 0.001, or when a0 +
// a1 + a2 is near zero. The b terms are not checked.
bool biquad_rejected (float frequency, float rate, float a0, float a1, float a2) noexcept
{
    return frequency > 0.46f * rate
        || std::isnan (a0) || std::isnan (a1) || std::isnan (a2)
        || a0 <= 0.001f
        || a0 + a1 + a2 <= 3.468e-7f;
}

void design_low_shelf (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    LowShelf (section, frequency, q, gainDb, sampleRate);
}

void design_high_shelf (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    HighShelf (section, frequency, q, gainDb, sampleRate);
}

void design_high_shelf (MonoBiquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    HighShelf (section, frequency, q, gainDb, sampleRate);
}

void design_peak (Biquad& section, float frequency, float q, float gainDb, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const double a = ShelfGain (gainDb);
    // At 0 dB, a is 1, so numerator and denominator match term for term and the section passes its
    // input unchanged.
    const auto c = Round (1.0 + alpha / a, 1.0 + alpha * a, -2.0 * cs, -2.0 * cs, 1.0 - alpha / a, 1.0 - alpha * a);
    Store (section, c, frequency, sampleRate, false);
}

void design_low_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const auto c = Round (1.0 + alpha, (1.0 - cs) / 2.0, -2.0 * cs, 1.0 - cs, 1.0 - alpha, (1.0 - cs) / 2.0);
    Store (section, c, frequency, sampleRate, false);
}

void design_high_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept
{
    HighPass (section, frequency, q, sampleRate);
}

void design_high_pass (MonoBiquad& section, float frequency, float q, size_t sampleRate) noexcept
{
    HighPass (section, frequency, q, sampleRate);
}

void design_band_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    const auto c = Round (1.0 + alpha, alpha, -2.0 * cs, 0.0, 1.0 - alpha, -alpha);
    Store (section, c, frequency, sampleRate, false);
}

void design_all_pass (Biquad& section, float frequency, float q, size_t sampleRate) noexcept
{
    const auto [cs, sn, alpha] = AngleFor (frequency, q, sampleRate);
    // The numerator is the denominator in reverse order, which keeps the magnitude at unity at
    // every frequency.
    const auto c = Round (1.0 + alpha, 1.0 - alpha, -2.0 * cs, -2.0 * cs, 1.0 - alpha, 1.0 + alpha);
    Store (section, c, frequency, sampleRate, false);
}

// Returns c with c^n = 0.5, where n is the time in samples, so a one-pole update that weights the
// old value by c halves it over that time. For example, 10 ms at 48000 Hz gives n = 480 and c ≈
// 0.99856. Times of 0.01 samples or less return 0.
float half_life_coefficient (float ms, float rate) noexcept
{
    const float n = ms * rate * 0.001f;
    if (n <= 0.01f)
        return 0.0f;
    return std::exp (std::log (0.5f) / n);
}
} // namespace quillarbor
