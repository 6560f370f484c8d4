#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The dry path: the input delayed by the reported latency while bypassed, and a
    latency-aligned dry copy of a block at a bypass change for the cross-fade.

    All memory is taken at construction; the audio path only copies and clears. The two
    large buffers come zeroed from the system and stay untouched (not resident) beyond what
    `Prefault` has reached, so an instance does not hold 16 MB it never uses. The audio path
    never goes beyond that: steady bypass works in pieces no longer than it, and the block
    function captures in slices of the prepared block size. */
class BypassBuffers
{
public:
    static constexpr int max_channels = 2;
    static constexpr int max_block = 1 << 20; ///< samples per channel of the capture and scratch buffers
    static constexpr int max_latency = 1024;  ///< samples per channel of the tail buffer

    BypassBuffers();
    ~BypassBuffers();

    /** Clears all buffers and sets the held delay (the latency the tail now stands for). */
    void Reset (int latency) noexcept;

    /** Touches the first blockSize samples (at least two tails' length) of the large buffers,
        off the audio thread, so that the audio path never meets a page the system has yet to
        provide. */
    void Prefault (int blockSize) noexcept;

    /** How much of the large buffers is touched: the longest capture that meets no fresh page. */
    int PrefaultedSamples() const noexcept { return prefaulted_samples; }

    /** True when a block can be captured: at most 2 channels and 1,048,576 samples. */
    static bool Fits (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Delays the first n samples of the first channelCount channels of the buffer in place,
        continuing from the tail of the previous call: by the latency, whatever the lengths of
        the calls (a call shorter than the latency moves the tail up). A block longer than the
        touched part of the scratch buffer is taken in pieces, each longer than any latency, so
        the delay is the same as for one block. */
    void ProcessBypassed (juce::AudioBuffer<float>& buffer, int channelCount, int n, int latency) noexcept;

    /** The same over all channels (at most 2) and samples of a block, in pieces no longer
        than `longestPiece` (nor shorter than twice the latency, when the block is longer). */
    void Delay (const juce::dsp::AudioBlock<float>& block, int latency, int longestPiece) noexcept;

    /** While the block is processed instead: keeps the tail at the input's last `latency`
        samples, as steady bypass would, so that the dry copy captured at the next bypass
        change continues the input without a gap. */
    void Follow (const juce::dsp::AudioBlock<float>& block, int latency) noexcept;

    /** Keeps a delayed dry copy of the block in the capture buffer, continuing the delay of
        the previous call; nothing when it does not fit. */
    void Capture (const juce::dsp::AudioBlock<float>& block, int latency) noexcept;

    /** The first n samples of the first channels: the dry copy of the last capture. */
    juce::dsp::AudioBlock<float> Captured (int channelCount, int n) noexcept;

    int HeldDelay() const noexcept { return held_delay; }

private:
    void DelayPiece (float* const* channels, int channelCount, int n, int latency) noexcept;

    juce::HeapBlock<float> large_storage; ///< capture's channels, then scratch's
    juce::AudioBuffer<float> capture;
    juce::AudioBuffer<float> tail;
    juce::AudioBuffer<float> scratch;
    int prefaulted_samples = 0;
    int held_delay = 0;
    int used_samples = 0; ///< how far capture and scratch were written since they were last cleared

    JUCE_DECLARE_NON_COPYABLE (BypassBuffers)
};
