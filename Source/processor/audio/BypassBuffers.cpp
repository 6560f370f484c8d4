#include "processor/audio/BypassBuffers.h"

#include <algorithm>

BypassBuffers::BypassBuffers()
    : capture (max_channels, max_block),
      tail (max_channels, max_latency),
      scratch (max_channels, max_block)
{
    capture.clear();
    tail.clear();
    scratch.clear();
}

BypassBuffers::~BypassBuffers() = default;

void BypassBuffers::Reset (int latency) noexcept
{
    // Only the written part of the two large buffers can be non-zero; clearing just that
    // keeps a reset at a bypass change cheap on the audio thread.
    for (int c = 0; c < max_channels; ++c)
    {
        juce::FloatVectorOperations::clear (capture.getWritePointer (c), used_samples);
        juce::FloatVectorOperations::clear (scratch.getWritePointer (c), used_samples);
    }
    used_samples = 0;
    tail.clear();
    held_delay = std::clamp (latency, 0, max_latency);
}

bool BypassBuffers::Fits (const juce::dsp::AudioBlock<float>& block) noexcept
{
    return block.getNumChannels() <= static_cast<size_t> (max_channels)
        && block.getNumSamples() <= static_cast<size_t> (max_block);
}

void BypassBuffers::ProcessBypassed (juce::AudioBuffer<float>& buffer, int channelCount, int n, int latency) noexcept
{
    channelCount = std::min ({ channelCount, buffer.getNumChannels(), max_channels });
    n = std::min (n, buffer.getNumSamples());
    if (channelCount <= 0 || n <= 0)
        return;

    // Equal pieces, each far longer than any latency, so the pieces join exactly.
    const int pieces = (n + max_block - 1) / max_block;
    const int pieceLength = (n + pieces - 1) / pieces;
    float* channels[max_channels] {};
    for (int start = 0; start < n; start += pieceLength)
    {
        for (int c = 0; c < channelCount; ++c)
            channels[c] = buffer.getWritePointer (c, start);
        DelayPiece (channels, channelCount, std::min (pieceLength, n - start), latency);
    }
}

void BypassBuffers::DelayPiece (float* const* x, int channelCount, int n, int latency) noexcept
{
    const int d = std::min (held_delay, n);
    const int k = std::clamp (std::min (n, latency), 0, max_latency);
    used_samples = std::max (used_samples, n);

    for (int c = 0; c < channelCount; ++c)
    {
        auto* s = scratch.getWritePointer (c);
        auto* t = tail.getWritePointer (c);
        if (d > 0)
        {
            juce::FloatVectorOperations::copy (s + d, x[c], n - d);
            juce::FloatVectorOperations::copy (s, t, d);
        }
        if (k > 0)
            juce::FloatVectorOperations::copy (t, x[c] + (n - k), k);
        if (d > 0)
            juce::FloatVectorOperations::copy (x[c], s, n);
    }
    held_delay = k;
}

void BypassBuffers::Capture (const juce::dsp::AudioBlock<float>& block, int latency) noexcept
{
    if (! Fits (block))
        return;
    const int channelCount = static_cast<int> (block.getNumChannels());
    const int n = static_cast<int> (block.getNumSamples());
    for (int c = 0; c < channelCount; ++c)
        juce::FloatVectorOperations::copy (capture.getWritePointer (c), block.getChannelPointer (static_cast<size_t> (c)), n);
    used_samples = std::max (used_samples, n);
    ProcessBypassed (capture, channelCount, n, latency);
}

juce::dsp::AudioBlock<float> BypassBuffers::Captured (int channelCount, int n) noexcept
{
    return juce::dsp::AudioBlock<float> (capture)
        .getSubsetChannelBlock (0, static_cast<size_t> (std::min (channelCount, max_channels)))
        .getSubBlock (0, static_cast<size_t> (std::min (n, max_block)));
}
