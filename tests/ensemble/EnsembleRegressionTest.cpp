#include "dsp/Ensemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace quillarbor;

namespace
{
/** FNV-1a over the bits of every output sample of one model over 30000 frames of a fixed
    signal, with the tone blend and grit moving and noise added. */
uint64_t OutputFingerprint (int model, size_t rate)
{
    Ensemble ensemble (static_cast<EnsembleModel> (model), rate);
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash] (float value)
    {
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };
    uint32_t seed = 12345;
    for (int n = 0; n < 30000; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float> (seed >> 8) / 16777216.0f * 5.0f - 2.5f;
        ensemble.tone_blend = static_cast<float> (n % 3000) / 3000.0f;
        ensemble.grit = static_cast<float> ((n / 7) % 100) / 100.0f;
        const float x = static_cast<float> (n);
        const auto out = ensemble.Process ({ 0.6f * std::sin (0.021f * x) + 0.1f * std::sin (1.3f * x), 0.5f * std::sin (0.0077f * x + 2.0f) }, noise);
        add (out.left);
        add (out.right);
        if (n == 20000)
            ensemble.Reset();
    }
    return hash;
}
} // namespace

TEST (EnsembleRegression, OutputIsUnchanged)
{
    // The sound of every model, frozen: any change to what the engine computes (rather than
    // how fast) shows up here. Set ZELTH_PRINT_FINGERPRINTS=1 to print the current values.
    const bool print = std::getenv ("ZELTH_PRINT_FINGERPRINTS") != nullptr;
    struct Case { int model; size_t rate; uint64_t expected; };
    const std::vector<Case> cases {
#include "EnsembleFingerprints.inc"
    };
    for (const auto& c : cases)
    {
        const uint64_t actual = OutputFingerprint (c.model, c.rate);
        if (print)
            std::printf ("        { %d, %zu, 0x%016llxull },\n", c.model, c.rate, static_cast<unsigned long long> (actual));
        else
            EXPECT_EQ (actual, c.expected) << "model " << c.model << " at " << c.rate << " Hz";
    }
}
