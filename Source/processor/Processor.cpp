#include "processor/Processor.h"

#include "processor/ProductInfo.h"

namespace quillarbor
{
Processor::Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

Processor::~Processor() = default;

const juce::String Processor::getName() const
{
    return product::word;
}

bool Processor::hasEditor() const
{
    return false;
}

int Processor::getNumPrograms()
{
    return 1;
}

int Processor::getCurrentProgram()
{
    return 0;
}

void Processor::setCurrentProgram (int) {}

const juce::String Processor::getProgramName (int index)
{
    return index == 0 ? "default" : "";
}

bool Processor::IsBypassed() const
{
    if (auto* bypass = getBypassParameter())
        return bypass->getValue() > 1e-5f;
    return false;
}

void Processor::ToggleBypass()
{
    if (auto* bypass = getBypassParameter())
        bypass->setValueNotifyingHost (IsBypassed() ? 0.0f : 1.0f);
}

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
