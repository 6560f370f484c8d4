#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

/** Bit-for-bit equality, so that -0 and NaN payloads count too. */
inline bool SameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** Input with the tone blend sweeping, grit crossing its on/off threshold, a right channel
    that goes to -0 for a while, and noise over the whole range. */
struct ensemble_test_input
{
    explicit ensemble_test_input (int length) : left (static_cast<size_t> (length)), right (left), noise (left), blend (left), grit (left) {}

    void Fill (int firstFrame, uint32_t& seed)
    {
        for (size_t k = 0; k < left.size(); ++k)
        {
            const int n = firstFrame + static_cast<int> (k);
            seed = seed * 1664525u + 1013904223u;
            noise[k] = static_cast<float> (seed >> 8) / 16777216.0f * 5.0f - 2.5f;
            blend[k] = static_cast<float> (n % 1500) / 1500.0f;
            grit[k] = (n / 500) % 3 == 0 ? 0.0f : static_cast<float> ((n / 7) % 100) / 100.0f;
            const float x = static_cast<float> (n);
            left[k] = 0.6f * std::sin (0.021f * x) + 0.1f * std::sin (1.3f * x);
            right[k] = (n / 2000) % 2 == 0 ? 0.5f * std::sin (0.0077f * x + 2.0f) : -0.0f;
        }
    }

    std::vector<float> left, right, noise, blend, grit;
};
