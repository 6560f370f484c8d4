// Chorus throughput. Run: build/zelth_bench --benchmark_filter=Ensemble
#include "RealtimeFactor.h"

#include "dsp/Ensemble.h"
#include "processor/ZelthAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
/** Keeps a benchmark's processor away from the user's own settings and log files. */
class ScratchUserFolder
{
public:
    ScratchUserFolder()
    {
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchUserFolder() { folder.deleteRecursively(); }

private:
    // getNonexistentChildFile picks a name no file has yet, so two scratch folders never share
    // one; the destructor deletes it with everything written there.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelth-bench", "", false);
};

// Each channel gets a 0.5-amplitude sine stepping 0.013 radians per sample, shifted one radian per
// channel so left and right differ; sample 100 of channel 1 is 0.5 * sin (2.3), about 0.37.
void FillTestSignal (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.013f * static_cast<float> (i) + static_cast<float> (ch)));
}

/** One ensemble of the model in arg 0 at the rate in arg 1, frame by frame. */
void BM_Ensemble (benchmark::State& state)
{
    const auto model = static_cast<quillarbor::EnsembleModel> (state.range (0));
    const auto rate = static_cast<size_t> (state.range (1));
    quillarbor::Ensemble ensemble (model, rate);
    ensemble.grit = 0.3f;
    ensemble.tone_blend = 0.5f;
    constexpr int frames = 512;
    juce::AudioBuffer<float> input (2, frames);
    FillTestSignal (input);
    // The input buffer is never written, so every iteration feeds the ensemble the same 512
    // frames.
    const float* left = input.getReadPointer (0);
    const float* right = input.getReadPointer (1);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            const auto out = ensemble.Process ({ left[i], right[i] }, 0.1f);
            // Summing both outputs and passing the sum to DoNotOptimize keeps the compiler from
            // dropping the calls.
            sum += out.left + out.right;
        }
        benchmark::DoNotOptimize (sum);
    }
    // Each iteration is 512 frames, about 11.6 ms of audio at 44100 Hz, which ReportRealtime turns
    // into frames per second and a realtime factor.
    ReportRealtime (state, frames, static_cast<double> (rate));
    state.SetLabel (quillarbor::ensemble_model_name (model));
}
BENCHMARK (BM_Ensemble)->ArgsProduct ({ { 0, 3 }, { 44100, 88200, 176400 } });

/** The processor's chorus block: 512-frame stereo blocks, both models running. */
void BM_ProcessEnsemble (benchmark::State& state)
{
    const auto rate = static_cast<size_t> (state.range (0));
    ScratchUserFolder scratch;
    auto processor = std::make_unique<ZelthAudioProcessor>();
    // The ensembles are built at the same rate that ProcessEnsemble is later given.
    processor->BuildEnsembles (rate);

    smooth_params_t targets;
    targets.chorus_mix = 0.8f;
    targets.chorus_mode = 0.5f;
    targets.chorus_tone = 0.5f;
    targets.chorus_grit = 0.4f;
    targets.inverted_mono = 0.0f;

    constexpr int frames = 512;
    juce::AudioBuffer<float> source (2, frames);
    FillTestSignal (source);
    juce::AudioBuffer<float> buffer (2, frames);
    for (auto _ : state)
    {
        // The buffer is reset from the dry source each iteration, so every block starts from the
        // same input rather than from the last output.
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        processor->ProcessEnsemble (block, 2, frames, targets, rate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    ReportRealtime (state, frames, static_cast<double> (rate));
}
BENCHMARK (BM_ProcessEnsemble)->Arg (44100)->Arg (88200)->Arg (96000)->Arg (176400);
} // namespace
