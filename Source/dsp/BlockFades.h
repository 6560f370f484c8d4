#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstddef>

namespace quillarbor
{
/** 2t^2 up to t = 0.5, then 1 - 2(1 - t)^2. */
inline float ease_quadratic (float t) noexcept
{
    if (t <= 0.5f)
        return 2.0f * t * t;
    const float u = 1.0f - t;
    return 1.0f - 2.0f * u * u;
}

/** Quadratic ramps over the first n samples of the first `channels` channels, in place:
    sample j gets the gain ease_quadratic(j / n) (fade-in) or 1 minus it (fade-out).
    Requests beyond the block are cut to it: the ramp keeps its length n, but no channel or
    sample outside the block is touched. */
void fade_in_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept;
void fade_out_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept;

/** The part of those ramps, over a whole block of `total` samples, that falls on a slice of
    it starting at sample `start`: `slice` is that slice, all its channels. Its sample j gets
    exactly the gain that sample start + j gets when the whole block is faded at once. */
void fade_slice (const juce::dsp::AudioBlock<float>& slice, size_t start, size_t total, bool fadeIn) noexcept;
} // namespace quillarbor
