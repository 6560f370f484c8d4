/*
 * Builds the DSP engines for a prepare and caches the plan values that the diagnostics text reads.
 * The processing rate is the host rate truncated to an integer, so a rate of 44100.9 gives 44100
 * for both.
 */
#include "processor/ZelthAudioProcessor.h"

void ZelthAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto processingRate = static_cast<size_t> (PrepareProcessing (sampleRate, maximumExpectedSamplesPerBlock));
    const auto hostRate = static_cast<size_t> (sampleRate);
    // When both engines already match the rates, nothing is rebuilt and their DSP state survives a
    // repeated prepare.
    if (! ensembles.empty() && ensembles.front().sample_rate == processingRate
        && reverb != nullptr && reverb->sample_rate == hostRate)
        return;
    BuildEnsembles (processingRate);
    BuildReverb (hostRate);
}

namespace quillarbor
{
uint64_t Processor::PrepareProcessing (double sampleRate, int maximumBlockSize)
{
    const auto hostRate = static_cast<uint64_t> (sampleRate);
    cached_host_rate = hostRate;
    cached_block_size = maximumBlockSize;
    cached_processing_rate = hostRate;
    prepared_since_last_block = true;
    return hostRate;
}
} // namespace quillarbor
