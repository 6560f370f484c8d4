#include "processor/ZelthAudioProcessor.h"

void ZelthAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto processingRate = static_cast<size_t> (PrepareProcessing (sampleRate, maximumExpectedSamplesPerBlock));
    const auto hostRate = static_cast<size_t> (sampleRate);
    if (! ensembles.empty() && ensembles.front().sample_rate == processingRate
        && reverb != nullptr && reverb->sample_rate == hostRate)
        return;
    BuildEnsembles (processingRate);
    BuildReverb (hostRate);
}
