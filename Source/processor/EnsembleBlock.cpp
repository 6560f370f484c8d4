#include "processor/ZelthAudioProcessor.h"

#include "dsp/Waveshaper.h"
#include "processor/FrameAccessors.h"

#include <algorithm>
#include <array>

namespace
{
using Frame = quillarbor::audioframe_any_t<float>;

/** The models the product runs, in the order of the processor's ensembles. */
constexpr std::array<quillarbor::EnsembleModel, 2> product_models { quillarbor::EnsembleModel::m1978_a, quillarbor::EnsembleModel::m1974_s };
} // namespace

std::unique_ptr<float[]> ZelthAudioProcessor::BuildWaveshaperTable()
{
    const auto table = quillarbor::ws_lut_helper<256> ({ -0.0970294, 0.671367, -1.42699, 0.586862, 1.1986, 0.0111065 }, 1.02f, 0);
    auto owned = std::make_unique<float[]> (table.size());
    std::copy (table.begin(), table.end(), owned.get());
    return owned;
}

void ZelthAudioProcessor::BuildEnsembles (size_t sampleRate)
{
    ensembles.clear();
    for (const auto model : product_models)
        ensembles.push_back (quillarbor::Ensemble (model, sampleRate));
}

void ZelthAudioProcessor::ProcessEnsemble (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples,
                                           const smooth_params_t& targets, size_t sampleRate)
{
    // Needs both ensembles; after a failed rebuild the block passes through untouched.
    if (ensembles.size() < product_models.size() || ws_table == nullptr)
        return;

    numSamples = std::min (numSamples, static_cast<int> (block.getNumSamples()));

    // Slower smoothing at the oversampled rates, so the glide time stays similar.
    const float c = sampleRate < 88000 ? 0.001f : 0.0002f;
    const float* table = ws_table.get();
    auto& ensemble0 = ensembles[0];
    auto& ensemble1 = ensembles[1];

    quillarbor::with_frame_accessors (block, numChannels, [&] (const auto& read, const auto& write)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if ((i & 3) == 0)
            {
                smoothed.chorus_grit += (targets.chorus_grit - smoothed.chorus_grit) * c;
                smoothed.chorus_mode += (targets.chorus_mode - smoothed.chorus_mode) * (c * 0.6f);
                smoothed.chorus_mix += (targets.chorus_mix - smoothed.chorus_mix) * c;
                smoothed.chorus_tone += (targets.chorus_tone - smoothed.chorus_tone) * c;
                smoothed.inverted_mono += (targets.inverted_mono - smoothed.inverted_mono) * (c + c);
            }

            const Frame dry = read (i);
            Frame out = dry;
            const float mix = smoothed.chorus_mix;
            if (mix > 1e-5f)
            {
                const float grit = smoothed.chorus_grit;
                const float blend = 1.0f - smoothed.chorus_tone;
                ensemble0.tone_blend = blend;
                ensemble0.grit = grit;
                ensemble1.tone_blend = blend;
                ensemble1.grit = grit;
                const float w = std::clamp (smoothed.chorus_mode, 0.0f, 1.0f);

                const float yl = quillarbor::ws_lookup (table, 1.1f * dry.left);
                const float yr = quillarbor::ws_lookup (table, 1.1f * dry.right);
                const Frame driven { dry.left + (yl - dry.left) * grit, dry.right + (yr - dry.right) * grit };

                const float noise = (random.nextFloat() - 0.5f) * 5.0f;
                const Frame e0 = ensemble0.Process (driven, noise);
                const Frame e1 = ensemble1.Process (driven, noise);
                Frame wet { e0.left + (e1.left - e0.left) * w, e0.right + (e1.right - e0.right) * w };

                // The faulty output jack: both sides carry the difference signal.
                const float im = smoothed.inverted_mono;
                if (im > 1e-5f)
                {
                    const float d = (wet.left - wet.right) * 0.93f;
                    wet.left = wet.left + (d - wet.left) * im;
                    wet.right = wet.right + (d - wet.right) * im;
                }

                out.left = dry.left + (wet.left - dry.left) * mix;
                out.right = dry.right + (wet.right - dry.right) * mix;
            }
            write (i, out);
        }
    });
}
