/*
 * Reads the parameter atomics into one snapshot of targets per block, then runs the block through
 * the ensemble stage and then the reverb stage, which both read that same snapshot. An unsupported
 * channel layout, or any error already stored, clears the block instead.
 */
#include "processor/ZelthAudioProcessor.h"

smooth_params_t ZelthAudioProcessor::TakeSnapshot() const noexcept
{
    auto value = [] (const std::atomic<float>* v) { return v != nullptr ? v->load() : 0.0f; };
    smooth_params_t s;
    // Scaled by 0.01, so a control at 50 becomes 0.5.
    s.chorus_mix = value (chorus_mix_value) * 0.01f;
    s.chorus_tone = value (chorus_tone_value) * 0.01f;
    s.chorus_grit = value (chorus_grit_value) * 0.01f;
    s.chorus_mode = value (chorus_mode_value);
    s.reverb_mix = value (reverb_mix_value) * 0.01f;
    s.reverb_tone = value (chorus_tone_value) * 0.01f;
    // Snapped to exactly 0 or 1; only smoothing makes it fractional.
    s.inverted_mono = value (inverted_mono_value) > 1e-5f ? 1.0f : 0.0f;
    return s;
}

void ZelthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto targets = TakeSnapshot();
    // When a snap is requested, the smoothed values jump straight to the targets instead of
    // gliding from stale ones.
    if (snap_request)
    {
        snap_request = false;
        smoothed = targets;
    }

    const int in = getTotalNumInputChannels();
    const int out = getTotalNumOutputChannels();
    if (! ((in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2)))
        errors.Raise (quillarbor::Errors::unsupported_io);

    if (errors.Get() != 0)
    {
        buffer.clear();
        return;
    }

    // Mono in and stereo out: the input is copied to the right channel, so both stages see stereo.
    if (in == 1 && out == 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    const auto hostRate = static_cast<size_t> (getSampleRate());
    juce::dsp::AudioBlock<float> block (buffer);
    ProcessEnsemble (block, out, buffer.getNumSamples(), targets, hostRate);
    ProcessReverb (block, out, buffer.getNumSamples(), targets, hostRate);
}
