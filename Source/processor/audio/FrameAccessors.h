#pragma once

#include "dsp/AudioFrame.h"

#include <juce_dsp/juce_dsp.h>

#include <cstddef>

/** The block entries see a host block as a sequence of stereo frames: these read frame i
    (sample i from the block's start) and write it back, for stereo blocks as they are and
    for mono blocks as {x, x} in and the mean of the two channels out. Each is a small value
    holding the block's channel pointers, called directly (no std::function), so the
    compiler inlines it into the frame loops; building one takes no memory. */
namespace quillarbor
{
struct stereo_frame_reader
{
    const float* left;
    const float* right;

    audioframe_any_t<float> operator() (int i) const noexcept
    {
        const auto s = static_cast<size_t> (i);
        return { left[s], right[s] };
    }
};

struct mono_frame_reader
{
    const float* channel;

    audioframe_any_t<float> operator() (int i) const noexcept
    {
        const float x = channel[static_cast<size_t> (i)];
        return { x, x };
    }
};

struct stereo_frame_writer
{
    float* left;
    float* right;

    void operator() (int i, const audioframe_any_t<float>& frame) const noexcept
    {
        const auto s = static_cast<size_t> (i);
        left[s] = frame.left;
        right[s] = frame.right;
    }
};

struct mono_frame_writer
{
    float* channel;

    void operator() (int i, const audioframe_any_t<float>& frame) const noexcept
    {
        channel[static_cast<size_t> (i)] = (frame.right + frame.left) * 0.5f;
    }
};

/** True when a block of `numChannels` channels is read and written as stereo: for 2 (when
    the block really has two); everything else is mono. */
inline bool uses_stereo_frames (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    return numChannels == 2 && block.getNumChannels() >= 2;
}

/** Calls body (reader, writer) with the stereo pair or the mono pair for the block, so the
    body is compiled once for each and its frame loop calls the accessors inline. */
template <typename Body>
void with_frame_accessors (juce::dsp::AudioBlock<float>& block, int numChannels, Body&& body)
{
    // The oversampler hands out an empty block until it is prepared: nothing to read or write.
    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;
    if (uses_stereo_frames (block, numChannels))
        body (stereo_frame_reader { block.getChannelPointer (0), block.getChannelPointer (1) },
              stereo_frame_writer { block.getChannelPointer (0), block.getChannelPointer (1) });
    else
        body (mono_frame_reader { block.getChannelPointer (0) }, mono_frame_writer { block.getChannelPointer (0) });
}

/** Reads frames first .. first + count - 1 into two channel arrays. */
template <typename Reader>
inline void read_frames (const Reader& read, int first, int count, float* left, float* right) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto frame = read (first + k);
        left[k] = frame.left;
        right[k] = frame.right;
    }
}
} // namespace quillarbor
