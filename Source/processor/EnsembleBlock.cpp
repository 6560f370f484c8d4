#include "processor/ZelthAudioProcessor.h"

std::unique_ptr<float[]> ZelthAudioProcessor::BuildWaveshaperTable()
{
    return std::make_unique<float[]> (256);
}

void ZelthAudioProcessor::BuildEnsembles (size_t sampleRate)
{
    std::vector<quillarbor::Ensemble> built;
    built.emplace_back (0, sampleRate);
    built.emplace_back (3, sampleRate);
    ensembles = std::move (built);
}

void ZelthAudioProcessor::ProcessEnsemble (juce::dsp::AudioBlock<float>&, int, int, const smooth_params_t&, size_t)
{
}
