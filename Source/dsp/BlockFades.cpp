#include "dsp/BlockFades.h"

#include <algorithm>

namespace quillarbor
{
namespace
{
template <bool fadeIn>
void Fade (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept
{
    const size_t channelCount = std::min (channels, block.getNumChannels());
    const size_t sampleCount = std::min (n, block.getNumSamples());
    for (size_t ch = 0; ch < channelCount; ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        for (size_t j = 0; j < sampleCount; ++j)
        {
            const float g = ease_quadratic (static_cast<float> (j) / static_cast<float> (n));
            samples[j] *= fadeIn ? g : 1.0f - g;
        }
    }
}
} // namespace

void fade_in_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept
{
    Fade<true> (block, channels, n);
}

void fade_out_block (const juce::dsp::AudioBlock<float>& block, size_t channels, size_t n) noexcept
{
    Fade<false> (block, channels, n);
}
} // namespace quillarbor
