/*
 * Applies the quadratic ramps of BlockFades.h in place. All three entry points share one routine
 * that takes the ramp's start offset and length, so a slice's sample j gets the gain of (start +
 * j) / n, exactly as in a whole-block fade.
 */
#include "dsp/BlockFades.h"

#include <algorithm>

namespace quillarbor
{
namespace
{
/** Samples start .. start + count - 1 of a ramp over n samples, onto the first `count`
    samples of the first `channels` channels of the block. */
template <bool fadeIn>
void Fade (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t count, size_t start, size_t n) noexcept
{
    const size_t channelCount = std::min (channels, block.getNumChannels());
    const size_t sampleCount = std::min (count, block.getNumSamples());
    for (size_t ch = 0; ch < channelCount; ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        for (size_t j = 0; j < sampleCount; ++j)
        {
            // With n = 4, sample 1 has t = 0.25 and gain 0.125; a fade-out scales it by 0.875.
            const float g = ease_quadratic (static_cast<float> (start + j) / static_cast<float> (n));
            samples[j] *= fadeIn ? g : 1.0f - g;
        }
    }
}
} // namespace

void fade_in_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept
{
    Fade<true> (block, channels, n, 0, n);
}

void fade_out_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept
{
    Fade<false> (block, channels, n, 0, n);
}

void fade_slice (const juce::dsp::AudioBlock<float>& slice, size_t start, size_t total, bool fadeIn) noexcept
{
    // The direction is a template argument, so it is chosen here once rather than per sample.
    if (fadeIn)
        Fade<true> (slice, slice.getNumChannels(), slice.getNumSamples(), start, total);
    else
        Fade<false> (slice, slice.getNumChannels(), slice.getNumSamples(), start, total);
}
} // namespace quillarbor
