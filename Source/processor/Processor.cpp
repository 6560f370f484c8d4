#include "processor/Processor.h"

#include "processor/DataFolders.h"
#include "processor/ProductInfo.h"

namespace quillarbor
{
Processor::Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presets (presets_file_path (&errors))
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

} // namespace quillarbor
