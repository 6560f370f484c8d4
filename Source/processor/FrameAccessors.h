#pragma once

#include "dsp/AudioFrame.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>

/** The block entries see a host block as a sequence of stereo frames: these read frame i
    (sample i from the block's start) and write it back, for stereo blocks as they are and
    for mono blocks as {x, x} in and the mean of the two channels out. They hold only a
    reference to the block, so building them takes no memory. */
namespace quillarbor
{
using frame_reader_t = std::function<audioframe_any_t<float> (int)>;
using frame_writer_t = std::function<void (int, const audioframe_any_t<float>&)>;

inline frame_reader_t stereo_frame_reader (juce::dsp::AudioBlock<float>& block)
{
    return [&block] (int i) -> audioframe_any_t<float> {
        const auto s = static_cast<size_t> (i);
        return { block.getChannelPointer (0)[s], block.getChannelPointer (1)[s] };
    };
}

inline frame_reader_t mono_frame_reader (juce::dsp::AudioBlock<float>& block)
{
    return [&block] (int i) -> audioframe_any_t<float> {
        const float x = block.getChannelPointer (0)[static_cast<size_t> (i)];
        return { x, x };
    };
}

inline frame_writer_t stereo_frame_writer (juce::dsp::AudioBlock<float>& block)
{
    return [&block] (int i, const audioframe_any_t<float>& frame) {
        const auto s = static_cast<size_t> (i);
        block.getChannelPointer (0)[s] = frame.left;
        block.getChannelPointer (1)[s] = frame.right;
    };
}

inline frame_writer_t mono_frame_writer (juce::dsp::AudioBlock<float>& block)
{
    return [&block] (int i, const audioframe_any_t<float>& frame) {
        block.getChannelPointer (0)[static_cast<size_t> (i)] = (frame.right + frame.left) * 0.5f;
    };
}

/** The reader and writer for a block of `numChannels` channels: stereo for 2 (when the
    block really has two), mono otherwise. */
struct frame_accessors_t
{
    frame_reader_t read;
    frame_writer_t write;
};

inline frame_accessors_t frame_accessors_for (juce::dsp::AudioBlock<float>& block, int numChannels)
{
    if (numChannels == 2 && block.getNumChannels() >= 2)
        return { stereo_frame_reader (block), stereo_frame_writer (block) };
    return { mono_frame_reader (block), mono_frame_writer (block) };
}
} // namespace quillarbor
