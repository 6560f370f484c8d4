/*
 * Checks the biquad design functions by measuring each section's steady-state gain with a sine at
 * the design frequency. Further checks cover the shelf term, mono sections against stereo ones,
 * the fallback written for rejected designs and the guard predicate behind it, high-pass designs
 * at very high rates, Reset, and the half-life smoothing coefficient. MeasuredGain drives only the
 * left channel, so any output on the right counts as leakage between the channels.
 */
#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using namespace quillarbor;

namespace
{
constexpr double pi = 3.141592653589793;

/** Runs a sine at `frequency` through the section's left channel (the right gets silence)
    and measures the steady-state gain by correlation over whole seconds. */
double MeasuredGain (Biquad section, double frequency, size_t rate, float* rightPeak = nullptr)
{
    // One second to let the start-up transient die away, then one second of measurement. The
    // section is taken by value, so the caller's copy keeps its state.
    const int settle = static_cast<int> (rate);
    const int measure = static_cast<int> (rate);
    std::complex<double> sum {};
    float peakRight = 0.0f;
    for (int n = 0; n < settle + measure; ++n)
    {
        // The phase is recomputed from n in double each time, so no rounding builds up over the 2
        // seconds of samples.
        const double phase = 2.0 * pi * frequency * n / static_cast<double> (rate);
        float left = static_cast<float> (std::sin (phase));
        float right = 0.0f;
        section.Process (left, right);
        peakRight = std::max (peakRight, std::fabs (right));
        // Multiplying by e^(-i phase) and summing picks out the part of the output at the test
        // frequency and ignores other content.
        if (n >= settle)
            sum += static_cast<double> (left) * std::polar (1.0, -phase);
    }
    if (rightPeak != nullptr)
        *rightPeak = peakRight;
    // A sine of amplitude A correlates to A * measure / 2. So, for example, a unit-gain section
    // gives a sum of magnitude measure / 2, and this returns 1.0.
    return 2.0 * std::abs (sum) / measure;
}

struct DesignCase
{
    std::string name;
    std::function<void (Biquad&)> design;
    double frequency;
    double expectedGain;
};
} // namespace

TEST (FilterDesign, GainAtTheDesignFrequency)
{
    const size_t rate = 48000;
    // 10^(6/40) is the square root of the 6 dB amplitude ratio. A shelf is expected to give this
    // at its corner and its square, 10^(6/20), at full depth.
    const double a6 = std::pow (10.0, 6.0 / 40.0);
    const double aMinus8 = std::pow (10.0, -8.0 / 40.0);
    const std::vector<DesignCase> cases {
        { "low-pass peak equals Q", [&] (Biquad& b) { design_low_pass (b, 1000.0f, 2.0f, rate); }, 1000.0, 2.0 },
        { "low-pass Butterworth", [&] (Biquad& b) { design_low_pass (b, 5000.0f, 0.70710678f, rate); }, 5000.0, 0.70710678 },
        { "high-pass peak equals Q", [&] (Biquad& b) { design_high_pass (b, 300.0f, 0.4f, rate); }, 300.0, 0.4 },
        { "band-pass 0 dB peak", [&] (Biquad& b) { design_band_pass (b, 2500.0f, 3.0f, rate); }, 2500.0, 1.0 },
        { "all-pass at its centre", [&] (Biquad& b) { design_all_pass (b, 11000.0f, 0.4f, rate); }, 11000.0, 1.0 },
        { "all-pass elsewhere", [&] (Biquad& b) { design_all_pass (b, 11000.0f, 0.4f, rate); }, 440.0, 1.0 },
        { "peak +12 dB", [&] (Biquad& b) { design_peak (b, 1200.0f, 1.0f, 12.0f, rate); }, 1200.0, std::pow (10.0, 12.0 / 20.0) },
        { "peak -6 dB", [&] (Biquad& b) { design_peak (b, 9400.0f, 0.75f, -6.0f, rate); }, 9400.0, std::pow (10.0, -6.0 / 20.0) },
        { "low shelf: half the gain at the corner", [&] (Biquad& b) { design_low_shelf (b, 400.0f, 0.8f, 6.0f, rate); }, 400.0, a6 },
        { "low shelf: full gain at DC", [&] (Biquad& b) { design_low_shelf (b, 400.0f, 0.8f, 6.0f, rate); }, 1.0, a6 * a6 },
        { "high shelf: half the gain at the corner", [&] (Biquad& b) { design_high_shelf (b, 4250.0f, 0.5f, -8.0f, rate); }, 4250.0, aMinus8 },
        { "low shelf 0 dB is flat", [&] (Biquad& b) { design_low_shelf (b, 130.0f, 2.0f, 0.0f, rate); }, 130.0, 1.0 },
        { "high shelf 0 dB is flat", [&] (Biquad& b) { design_high_shelf (b, 2000.0f, 0.38f, 0.0f, rate); }, 9000.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        Biquad section;
        c.design (section);
        // Starts at 1 so that the leak check fails if MeasuredGain ever stops writing the peak.
        float rightPeak = 1.0f;
        // The tolerance is relative (0.2 % of the expected gain), so the quiet -8 dB and -6 dB
        // cases are held as tightly as the loud ones.
        EXPECT_NEAR (MeasuredGain (section, c.frequency, rate, &rightPeak), c.expectedGain, 2e-3 * c.expectedGain) << c.name;
        EXPECT_EQ (rightPeak, 0.0f) << c.name << ": the channels must not leak into each other";
    }
}

TEST (FilterDesign, ShelfTermIsTheRootOfTheProduct)
{
    const double a = std::pow (10.0, -6.0 / 40.0);
    // 0.70795 is 10^(-6/40), the shelf amplitude term for -6 dB.
    EXPECT_NEAR (a, 0.70795, 1e-5);
    EXPECT_NEAR (shelf_term (a, 0.05), 0.37629, 1e-5);
}

TEST (FilterDesign, HighShelfMonoMatchesStereo)
{
    Biquad stereo;
    MonoBiquad mono;
    design_high_shelf (stereo, 2000.0f, 0.38f, -24.0f, 44100);
    design_high_shelf (mono, 2000.0f, 0.38f, -24.0f, 44100);
    for (int n = 0; n < 64; ++n)
    {
        // Mostly -0.25 with a 1.0 every seventh sample, so the section's feedback is exercised
        // well within 64 samples.
        float x = (n % 7) == 0 ? 1.0f : -0.25f;
        float l = x, r = x;
        stereo.Process (l, r);
        // Exact equality: the mono section must compute the same float operations as the stereo
        // one's left channel.
        EXPECT_EQ (mono.Process (x), l);
    }
}

TEST (FilterDesign, RejectedDesignsPassAtHalfGain)
{
    // 11000 Hz is just under the 11025 Hz Nyquist limit of 22050 Hz, and 22100 / 48000 is about
    // 0.4604. 30000 Hz is past Nyquist at 48000, and NaN fails any range test.
    const std::vector<std::pair<std::string, std::function<void (Biquad&)>>> cases {
        { "all-pass 11000 Hz at 22050 Hz", [] (Biquad& b) { design_all_pass (b, 11000.0f, 0.4f, 22050); } },
        { "all-pass 14000 Hz at 22050 Hz", [] (Biquad& b) { design_all_pass (b, 14000.0f, 0.3f, 22050); } },
        { "low-pass above 0.46 of the rate", [] (Biquad& b) { design_low_pass (b, 22100.0f, 0.7f, 48000); } },
        { "high shelf above Nyquist", [] (Biquad& b) { design_high_shelf (b, 30000.0f, 0.7f, -3.0f, 48000); } },
        { "band-pass at a NaN frequency", [] (Biquad& b) { design_band_pass (b, std::nanf (""), 0.7f, 48000); } },
    };
    for (const auto& [name, design] : cases)
    {
        Biquad section;
        section.state[3] = 7.0f; // the design must clear the history as well
        design (section);
        EXPECT_EQ (section.coefs.b0, 0.5f) << name;
        EXPECT_EQ (section.coefs.b1, 0.0f) << name;
        EXPECT_EQ (section.coefs.b2, 0.0f) << name;
        EXPECT_EQ (section.coefs.c1, 0.0f) << name;
        // EXPECT_EQ passes for +0 and -0 alike, so signbit pins both feedback terms to negative
        // zero.
        EXPECT_TRUE (std::signbit (section.coefs.c1)) << name;
        EXPECT_TRUE (std::signbit (section.coefs.c2)) << name;
        EXPECT_EQ (section.coefs.a0, 1.0f) << name;
        EXPECT_EQ (section.coefs.inv_a0, 1.0f) << name;

        // Zero feedback and a b0 of 0.5 make the section pass an impulse at half gain, with
        // nothing after it on either channel.
        for (int n = 0; n < 8; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            section.Process (l, r);
            EXPECT_EQ (l, n == 0 ? 0.5f : 0.0f) << name << " sample " << n;
            EXPECT_EQ (r, n == 0 ? 0.5f : 0.0f) << name << " sample " << n;
        }
    }
}

TEST (FilterDesign, GuardConditions)
{
    EXPECT_FALSE (biquad_rejected (1000.0f, 48000.0f, 1.1f, -1.9f, 0.9f));
    // 0.46 * 48000 = 22080, so 22081 Hz is just past the limit, while 1000 Hz with the same other
    // arguments passes.
    EXPECT_TRUE (biquad_rejected (22081.0f, 48000.0f, 1.1f, -1.9f, 0.9f));
    EXPECT_TRUE (biquad_rejected (1000.0f, 48000.0f, std::nanf (""), -1.9f, 0.9f));
    EXPECT_TRUE (biquad_rejected (1000.0f, 48000.0f, 1.1f, std::nanf (""), 0.9f));
    EXPECT_TRUE (biquad_rejected (1000.0f, 48000.0f, 0.001f, 0.0f, 0.0f));
    EXPECT_TRUE (biquad_rejected (1000.0f, 48000.0f, 1.0f, -2.0f, 1.0f)); // no damping at DC
}

TEST (FilterDesign, HighPassIsTamedAbove200kHz)
{
    const auto coefs = [] (float f, float q, size_t rate)
    {
        Biquad b;
        design_high_pass (b, f, q, rate);
        return std::vector<float> { b.coefs.b0, b.coefs.b1, b.coefs.b2, b.coefs.a0, b.coefs.c1, b.coefs.c2, b.coefs.inv_a0 };
    };
    // At 352800 Hz, 20 Hz and 40 Hz give identical coefficients, as do Q 1.0 and Q 0.5. At 192000
    // Hz the same pairs differ, so the change applies only at the higher rate.
    EXPECT_EQ (coefs (20.0f, 0.7f, 352800), coefs (40.0f, 0.7f, 352800));
    EXPECT_EQ (coefs (100.0f, 1.0f, 352800), coefs (100.0f, 0.5f, 352800));
    EXPECT_EQ (coefs (100.0f, 0.8f, 352800), coefs (100.0f, 0.8f, 352800));
    // Q 0.8 and 0.4 still differ at 352800 Hz, so Q is not ignored there.
    EXPECT_NE (coefs (100.0f, 0.8f, 352800), coefs (100.0f, 0.4f, 352800));
    EXPECT_NE (coefs (20.0f, 0.7f, 192000), coefs (40.0f, 0.7f, 192000));
    EXPECT_NE (coefs (100.0f, 1.0f, 192000), coefs (100.0f, 0.5f, 192000));

    // The mono design must follow the same rules at this rate: 20 Hz with Q 1 lands on the same
    // coefficients as 40 Hz with Q 0.5.
    MonoBiquad mono;
    design_high_pass (mono, 20.0f, 1.0f, 352800);
    Biquad stereo;
    design_high_pass (stereo, 40.0f, 0.5f, 352800);
    EXPECT_EQ (mono.coefs.b0, stereo.coefs.b0);
    EXPECT_EQ (mono.coefs.c1, stereo.coefs.c1);
}

TEST (FilterDesign, ResetKeepsCoefficients)
{
    Biquad section;
    design_low_pass (section, 1000.0f, 0.7f, 48000);
    const auto before = section.coefs;
    float l = 1.0f, r = -1.0f;
    // One sample of nonzero input, so that the state holds values for Reset to clear.
    section.Process (l, r);
    section.Reset();
    for (float s : section.state)
        EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (section.coefs.b0, before.b0);
    EXPECT_EQ (section.coefs.c2, before.c2);
}

TEST (FilterDesign, HalfLifeCoefficient)
{
    // The arguments fit a half-life in milliseconds at that update rate: 6 ms at 44100 Hz is 264.6
    // updates, and 0.5^(1/264.6) is about 0.99738.
    EXPECT_NEAR (half_life_coefficient (6.0f, 44100.0f), 0.99738f, 1e-5f);
    EXPECT_EQ (half_life_coefficient (0.0f, 44100.0f), 0.0f);
    EXPECT_EQ (half_life_coefficient (0.0002f, 44100.0f), 0.0f); // under a hundredth of an update

    // A smoother with this factor halves its distance to the target in the half-life.
    const float k = half_life_coefficient (50.0f, 1000.0f);
    float value = 1.0f;
    for (int i = 0; i < 50; ++i)
        value = 0.0f + (value - 0.0f) * k;
    EXPECT_NEAR (value, 0.5f, 1e-4f);
}
