#include "processor/ZelthAudioProcessor.h"

#include "dsp/BlockFades.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float output_limit = 15.8f;

/** Over the automute limit: a sample beyond ±15.8, or any NaN or infinity (which a
    min/max comparison alone lets through). */
bool ExceedsOutputLimit (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto range = block.findMinAndMax();
    if (range.getStart() < -output_limit || range.getEnd() > output_limit)
        return true;
    float probe = 0.0f; // x - x is 0 for every finite x and NaN otherwise
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* x = block.getChannelPointer (c);
        for (size_t j = 0; j < block.getNumSamples(); ++j)
            probe += x[j] - x[j];
    }
    return probe != 0.0f;
}

/** A playback start: the play head reports playing while it did not before. */
bool IsPlaybackStart (juce::AudioPlayHead* head, bool& wasPlaying) noexcept
{
    if (head == nullptr)
        return false;
    const auto position = head->getPosition();
    if (! position.hasValue())
        return false;
    const bool playing = position->getIsPlaying();
    const bool started = playing && ! wasPlaying;
    wasPlaying = playing;
    return started;
}

bool IsSupportedLayout (int in, int out) noexcept
{
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}
} // namespace

smooth_params_t ZelthAudioProcessor::TakeSnapshot() const noexcept
{
    auto value = [] (const std::atomic<float>* v) { return v != nullptr ? v->load() : 0.0f; };
    smooth_params_t s;
    s.chorus_mix = value (chorus_mix_value) * 0.01f;
    s.chorus_tone = value (chorus_tone_value) * 0.01f;
    s.chorus_grit = value (chorus_grit_value) * 0.01f;
    s.chorus_mode = value (chorus_mode_value);
    s.reverb_mix = value (reverb_mix_value) * 0.01f;
    s.reverb_tone = value (chorus_tone_value) * 0.01f;
    s.inverted_mono = value (inverted_mono_value) > 1e-5f ? 1.0f : 0.0f;
    return s;
}

size_t ZelthAudioProcessor::SliceLength (size_t blockLength) const noexcept
{
    // The prepared block size: the oversampler's and the bypass path's buffers hold that much.
    // Before any plan the chorus stage sees nothing, and the slices only bound the captures.
    const auto prepared = cached_quality == 99 ? static_cast<size_t> (bypass_buffers.PrefaultedSamples())
                                               : static_cast<size_t> (std::max (cached_block_size.load(), 1));
    return std::min (prepared, std::max<size_t> (blockLength, 1));
}

void ZelthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (IsPlaybackStart (getPlayHead(), was_playing) && ! prepared_since_last_block)
    {
        // Settings changed on the settings page take effect here. Without a rate from the
        // host there is nothing to plan for yet.
        if (getSampleRate() > 0.0 && getBlockSize() > 0)
        {
            const juce::ScopedValueSetter<bool> onAudioThread (prepare_on_audio_thread, true);
            prepareToPlay (getSampleRate(), getBlockSize());
        }
        ResetDsp();
        snap_request = true;
    }
    prepared_since_last_block = false;

    const juce::ScopedNoDenormals noDenormals; // restores the control word on every exit

    const auto targets = TakeSnapshot();
    if (snap_request)
    {
        snap_request = false;
        smoothed = targets;
    }

    const auto hostRate = static_cast<size_t> (getSampleRate());
    const auto processingRate = hostRate * oversampler.getOversamplingFactor();

    const int in = getTotalNumInputChannels();
    const int out = getTotalNumOutputChannels();
    if (! IsSupportedLayout (in, out))
        errors.Raise (quillarbor::Errors::unsupported_io);

    if (errors.Get() != 0)
    {
        buffer.clear();
        muted_last_block = true;
        return;
    }
    if (muted_last_block)
    {
        // The first block after the user cleared an error: the stages still hold what led to
        // it (a loud burst, say), so they start from silence, as at a playback start.
        muted_last_block = false;
        ResetDsp();
        smoothed = targets;
    }

    const int numSamples = buffer.getNumSamples();
    if (in == 1 && out == 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    juce::dsp::AudioBlock<float> block (buffer);

    const bool bypassNow = IsBypassed();
    const bool changed = bypassNow != bypassed_last_block;
    bypassed_last_block = bypassNow;

    const int latency = static_cast<int> (oversampler.getLatencyInSamples());

    // A host block longer than announced is taken in slices of the prepared size: it touches
    // no more of the buffers than a prepared one (no fresh page on this thread), and gives what
    // the same audio gives in blocks of that size.
    const auto total = block.getNumSamples();
    const auto slice = SliceLength (total);
    if (bypassNow && ! changed)
    {
        bypass_buffers.Delay (block, latency, static_cast<int> (slice));
    }
    else
    {
        const bool reverbAudible = smoothed.reverb_mix > 1e-5f;
        const bool crossFade = changed && BypassBuffers::Fits (block);
        for (size_t start = 0; start < total; start += slice)
        {
            auto part = block.getSubBlock (start, std::min (slice, total - start));
            const auto length = part.getNumSamples();
            if (crossFade)
            {
                bypass_buffers.Capture (part, latency);
                if (! bypassNow && reverbAudible)
                    quillarbor::fade_slice (part, start, total, true); // the ramp spans the whole host block
            }
            else
            {
                bypass_buffers.Follow (part, latency);
            }

            auto up = oversampler_lanes.Up (part);
            ProcessEnsemble (up, out, static_cast<int> (up.getNumSamples()), targets, processingRate);
            oversampler_lanes.Down (part);
            ProcessReverb (part, out, static_cast<int> (length), targets, hostRate);

            if (crossFade)
            {
                auto dry = bypass_buffers.Captured (static_cast<int> (part.getNumChannels()), static_cast<int> (length));
                quillarbor::fade_slice (dry, start, total, bypassNow);
                quillarbor::fade_slice (part, start, total, ! bypassNow);
                part.add (dry);
            }
        }
        // Entering bypass: the stages start clean when it is left again. The dry path's delay
        // runs on, so the first bypassed block continues the cross-faded one without a gap.
        if (changed && bypassNow)
            ResetStages();
    }

    if (settings.automute && ExceedsOutputLimit (block))
        errors.Raise (quillarbor::Errors::output_too_loud);

    if (errors.Get() != 0)
    {
        block.clear();
        muted_last_block = true;
    }
}
