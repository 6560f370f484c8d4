#include "processor/audio/BypassBuffers.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** Pointers to the channels of one large buffer inside the shared storage. */
struct channel_list_t
{
    float* channels[BypassBuffers::max_channels];
};

/** Moves `kept` samples of a tail, from `from` on, up to its start and appends `fresh`
    samples of x after them. */
inline void shift_tail (float* tail, int from, int kept, const float* x, int fresh) noexcept
{
    if (kept > 0)
        std::memmove (tail, tail + from, sizeof (float) * static_cast<size_t> (kept));
    if (fresh > 0)
        juce::FloatVectorOperations::copy (tail + kept, x, fresh);
}

channel_list_t large_channels (float* storage, int buffer) noexcept
{
    channel_list_t list {};
    for (int c = 0; c < BypassBuffers::max_channels; ++c)
        list.channels[c] = storage + static_cast<size_t> (buffer * BypassBuffers::max_channels + c) * BypassBuffers::max_block;
    return list;
}
} // namespace

BypassBuffers::BypassBuffers()
    // calloc: pages that come fresh from the system are zero without being written.
    : large_storage (static_cast<size_t> (2 * max_channels) * max_block, true),
      capture (large_channels (large_storage.get(), 0).channels, max_channels, max_block),
      tail (max_channels, max_latency),
      scratch (large_channels (large_storage.get(), 1).channels, max_channels, max_block)
{
    tail.clear();
    Prefault (0); // before any prepare, steady bypass runs in pieces of this much
}

void BypassBuffers::Prefault (int blockSize) noexcept
{
    // Writing zeros over zeros changes nothing but where the pages are. Never less than two
    // tails' length: the pieces of steady bypass, at least half of it, then join exactly.
    const int n = std::clamp (blockSize, 2 * max_latency, max_block);
    if (n <= prefaulted_samples)
        return;
    for (int c = 0; c < max_channels; ++c)
    {
        juce::FloatVectorOperations::clear (capture.getWritePointer (c) + prefaulted_samples, n - prefaulted_samples);
        juce::FloatVectorOperations::clear (scratch.getWritePointer (c) + prefaulted_samples, n - prefaulted_samples);
    }
    prefaulted_samples = n;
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
    const juce::dsp::AudioBlock<float> block (buffer);
    Delay (block.getSubsetChannelBlock (0, static_cast<size_t> (channelCount)).getSubBlock (0, static_cast<size_t> (n)),
           latency, prefaulted_samples);
}

void BypassBuffers::Delay (const juce::dsp::AudioBlock<float>& block, int latency, int longestPiece) noexcept
{
    const int channelCount = std::min (static_cast<int> (block.getNumChannels()), max_channels);
    const int n = static_cast<int> (std::min (block.getNumSamples(), static_cast<size_t> (std::numeric_limits<int>::max())));
    if (channelCount <= 0 || n <= 0)
        return;

    // Equal pieces within the touched part of the scratch buffer. A piece of a longer run is
    // at least half the longest, which is at least twice the latency, so the pieces join exactly.
    const int longest = std::clamp (longestPiece, std::min (2 * std::clamp (latency, 1, max_latency), prefaulted_samples),
                                    prefaulted_samples);
    const int pieces = (n + longest - 1) / longest;
    const int pieceLength = (n + pieces - 1) / pieces;
    float* piece[max_channels] {};
    for (int start = 0; start < n; start += pieceLength)
    {
        for (int c = 0; c < channelCount; ++c)
            piece[c] = block.getChannelPointer (static_cast<size_t> (c)) + start;
        DelayPiece (piece, channelCount, std::min (pieceLength, n - start), latency);
    }
}

void BypassBuffers::DelayPiece (float* const* x, int channelCount, int n, int latency) noexcept
{
    const int d = std::min (held_delay, n);
    // The new tail: the last `latency` samples of the held tail followed by the piece, or all
    // of them while there are fewer. A piece shorter than the latency moves the tail up
    // instead of replacing it, so the delay stays the latency whatever the piece lengths.
    const int k = std::min (std::clamp (latency, 0, max_latency), held_delay + n);
    const int fresh = std::min (n, k); // the piece's last samples, which end the new tail
    const int kept = k - fresh;        // the held tail's last samples, which start it
    const int from = held_delay - kept;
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
        shift_tail (t, from, kept, x[c] + (n - fresh), fresh);
        if (d > 0)
            juce::FloatVectorOperations::copy (x[c], s, n);
    }
    held_delay = k;
}

void BypassBuffers::Follow (const juce::dsp::AudioBlock<float>& block, int latency) noexcept
{
    const int channelCount = std::min (static_cast<int> (block.getNumChannels()), max_channels);
    const int n = static_cast<int> (block.getNumSamples());
    const int l = std::clamp (latency, 0, max_latency);
    const int fresh = std::min (n, l); // input samples that enter the tail; the rest moves up
    for (int c = 0; c < channelCount; ++c)
        shift_tail (tail.getWritePointer (c), fresh, l - fresh, block.getChannelPointer (static_cast<size_t> (c)) + (n - fresh), fresh);
    held_delay = l;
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
