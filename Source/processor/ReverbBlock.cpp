#include "processor/ZelthAudioProcessor.h"

#include "dsp/ReverbControls.h"
#include "processor/FrameAccessors.h"

void ZelthAudioProcessor::BuildReverb (size_t sampleRate)
{
    // Built whole before the old engine goes: if building throws, the old one stays.
    auto built = std::make_unique<quillarbor::ReverbEngine> (sampleRate);
    reverb = std::move (built);
}

void ZelthAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                         const smooth_params_t& targets, size_t sampleRate)
{
    const auto frames = quillarbor::frame_accessors_for (block, numChannels);
    auto& engine = *reverb;

    // Switched off and its tail silent for two seconds: the block passes untouched and the
    // engine stands still until the mix is raised again.
    if (engine.tank_quiet_count >= 2 * static_cast<uint64_t> (engine.sample_rate)
        && targets.reverb_mix <= 1e-5f && smoothed.reverb_mix <= 1e-5f)
        return;

    const float c = quillarbor::reverb_smoothing_step (sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        if (i % 4 == 0)
        {
            smoothed.reverb_mix += (targets.reverb_mix - smoothed.reverb_mix) * c;
            smoothed.reverb_tone += (targets.reverb_tone - smoothed.reverb_tone) * c;
        }

        const auto dry = frames.read (i);

        const auto controls = quillarbor::reverb_controls_for (smoothed.reverb_mix, smoothed.reverb_tone);
        const auto wet = engine.Process (dry, controls.send, controls.tone_control, controls.size,
                                         controls.intensity, controls.duck_amount);
        frames.write (i, { dry.left * controls.dry_gain + wet.left, dry.right * controls.dry_gain + wet.right });
    }
}
