#include "processor/ZelthAudioProcessor.h"

void ZelthAudioProcessor::BuildReverb (size_t sampleRate)
{
    reverb = std::make_unique<quillarbor::ReverbEngine> (sampleRate);
}

void ZelthAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>&, int, int, const smooth_params_t&, size_t)
{
}
