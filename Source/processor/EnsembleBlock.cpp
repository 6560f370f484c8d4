#include "processor/ZelthAudioProcessor.h"

#include "dsp/Waveshaper.h"
#include "processor/FrameAccessors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace
{
using Frame = quillarbor::audioframe_any_t<float>;

/** juce::Random::nextFloat, step for step (a 48-bit linear congruential generator whose
    top 32 bits are scaled to [0, 1)), on a copy of the generator's seed so a whole chunk of
    noise is drawn without a call per sample; the processor's generator is given the seed
    back afterwards, so its sequence is exactly what one nextFloat call per frame gives. */
struct noise_source
{
    int64_t seed;

    float NextFloat() noexcept
    {
        seed = static_cast<int64_t> (((static_cast<uint64_t> (seed) * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
        const auto bits = static_cast<uint32_t> (static_cast<int> (seed >> 16));
        const float result = static_cast<float> (bits) / (static_cast<float> (std::numeric_limits<uint32_t>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }
};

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
        // A chunk of frames at a time, stage by stage: the smoothing, drive and noise of every
        // frame, then each ensemble over the frames that have a wet signal, then the mix. The
        // values are the same as when every frame runs all stages before the next one.
        constexpr int chunk = 128;
        float dryL[chunk], dryR[chunk], mix[chunk];
        // Wet frames only, packed: the ensembles advance only on them.
        float drivenL[chunk], drivenR[chunk], noise[chunk], blend[chunk], grit[chunk], mode[chunk], mono[chunk];
        // Per wet frame: ensemble 0 left and right, ensemble 1 left and right.
        float wetPairs[chunk * 4];

        for (int first = 0; first < numSamples; first += chunk)
        {
            const int count = std::min (chunk, numSamples - first);
            quillarbor::read_frames (read, first, count, dryL, dryR);

            int wetCount = 0;
            noise_source noiseSource { random.getSeed() };
            for (int k = 0; k < count; ++k)
            {
                if (((first + k) & 3) == 0)
                {
                    smoothed.chorus_grit += (targets.chorus_grit - smoothed.chorus_grit) * c;
                    smoothed.chorus_mode += (targets.chorus_mode - smoothed.chorus_mode) * (c * 0.6f);
                    smoothed.chorus_mix += (targets.chorus_mix - smoothed.chorus_mix) * c;
                    smoothed.chorus_tone += (targets.chorus_tone - smoothed.chorus_tone) * c;
                    smoothed.inverted_mono += (targets.inverted_mono - smoothed.inverted_mono) * (c + c);
                }
                mix[k] = smoothed.chorus_mix;
                if (! (smoothed.chorus_mix > 1e-5f))
                    continue;

                const float g = smoothed.chorus_grit;
                const int j = wetCount++;
                grit[j] = g;
                blend[j] = 1.0f - smoothed.chorus_tone;
                mode[j] = std::clamp (smoothed.chorus_mode, 0.0f, 1.0f);
                mono[j] = smoothed.inverted_mono;
                const float yl = quillarbor::ws_lookup (table, 1.1f * dryL[k]);
                const float yr = quillarbor::ws_lookup (table, 1.1f * dryR[k]);
                drivenL[j] = dryL[k] + (yl - dryL[k]) * g;
                drivenR[j] = dryR[k] + (yr - dryR[k]) * g;
                noise[j] = (noiseSource.NextFloat() - 0.5f) * 5.0f;
            }
            random.setSeed (noiseSource.seed);

            quillarbor::Ensemble::ProcessPairBlock (ensemble0, ensemble1, { drivenL, drivenR, noise, blend, grit, wetPairs }, wetCount);

            int j = 0;
            for (int k = 0; k < count; ++k)
            {
                const Frame dry { dryL[k], dryR[k] };
                Frame out = dry;
                if (mix[k] > 1e-5f)
                {
                    const float w = mode[j];
                    const float* e = wetPairs + 4 * j;
                    Frame wet { e[0] + (e[2] - e[0]) * w, e[1] + (e[3] - e[1]) * w };

                    // The faulty output jack: both sides carry the difference signal.
                    const float im = mono[j];
                    if (im > 1e-5f)
                    {
                        const float d = (wet.left - wet.right) * 0.93f;
                        wet.left = wet.left + (d - wet.left) * im;
                        wet.right = wet.right + (d - wet.right) * im;
                    }

                    out.left = dry.left + (wet.left - dry.left) * mix[k];
                    out.right = dry.right + (wet.right - dry.right) * mix[k];
                    ++j;
                }
                write (first + k, out);
            }
        }
    });
}
