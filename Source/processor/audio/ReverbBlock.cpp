#include "processor/ZelthAudioProcessor.h"

#include "dsp/ReverbControls.h"
#include "processor/audio/FrameAccessors.h"

#include <algorithm>

void ZelthAudioProcessor::BuildReverb (size_t sampleRate)
{
    // Built whole before the old engine goes: if building throws, the old one stays.
    auto built = std::make_unique<quillarbor::ReverbEngine> (sampleRate);
    reverb = std::move (built);
}

void ZelthAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                         const smooth_params_t& targets, size_t sampleRate)
{
    if (kernel_path == quillarbor::kernel_path_t::avx2)
        ProcessReverbWide (block, numChannels, numSamples, targets, sampleRate);
    else
        ProcessReverbNarrow (block, numChannels, numSamples, targets, sampleRate);
}

// The same code built a second time for AVX2; the engine picks its own build.
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void ZelthAudioProcessor::ProcessReverbWide (
    juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, const smooth_params_t& targets, size_t sampleRate) noexcept
{
    ProcessReverbNarrow (block, numChannels, numSamples, targets, sampleRate);
}

void ZelthAudioProcessor::ProcessReverbNarrow (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                               const smooth_params_t& targets, size_t sampleRate) noexcept
{
    numSamples = std::min (numSamples, static_cast<int> (block.getNumSamples()));
    auto& engine = *reverb;

    // Switched off and its tail silent for two seconds: the block passes untouched and the
    // engine stands still until the mix is raised again.
    if (engine.tank_quiet_count >= 2 * static_cast<uint64_t> (engine.sample_rate)
        && targets.reverb_mix <= 1e-5f && smoothed.reverb_mix <= 1e-5f)
        return;

    const float c = quillarbor::reverb_smoothing_step (sampleRate);

    quillarbor::with_frame_accessors (block, numChannels, [&] (const auto& read, const auto& write)
    {
        // The engine runs a chunk of frames at a time, stage by stage, with each frame's own
        // controls: the same results as one Process call per frame, at a fraction of the cost.
        constexpr int chunk = quillarbor::ReverbEngine::max_block_frames;
        float inL[chunk], inR[chunk], wetL[chunk], wetR[chunk], dryGain[chunk];
        float send[chunk], tone[chunk], size[chunk], intensity[chunk], duck[chunk];
        const quillarbor::reverb_frame_controls_t controls { send, tone, size, intensity, duck };

        for (int first = 0; first < numSamples; first += chunk)
        {
            const int count = std::min (chunk, numSamples - first);
            // The controls follow the smoothed values, which move only every fourth frame
            // (the first frame of every chunk among them).
            quillarbor::reverb_controls_t frameControls {};
            for (int k = 0; k < count; ++k)
            {
                if ((first + k) % 4 == 0)
                {
                    smoothed.reverb_mix += (targets.reverb_mix - smoothed.reverb_mix) * c;
                    smoothed.reverb_tone += (targets.reverb_tone - smoothed.reverb_tone) * c;
                    frameControls = quillarbor::reverb_controls_for (smoothed.reverb_mix, smoothed.reverb_tone);
                }
                send[k] = frameControls.send;
                tone[k] = frameControls.tone_control;
                size[k] = frameControls.size;
                intensity[k] = frameControls.intensity;
                duck[k] = frameControls.duck_amount;
                dryGain[k] = frameControls.dry_gain;
            }
            quillarbor::read_frames (read, first, count, inL, inR);

            engine.ProcessBlock (inL, inR, wetL, wetR, controls, count);

            for (int k = 0; k < count; ++k)
                write (first + k, { inL[k] * dryGain[k] + wetL[k], inR[k] * dryGain[k] + wetR[k] });
        }
    });
}
