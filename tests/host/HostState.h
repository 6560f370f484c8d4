#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** The processor's own bytes as the host stored them inside its saved state. */
inline juce::MemoryBlock ComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock block;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            block.fromBase64Encoding (component->getAllSubText());
    return block;
}

/** A state of the host's with the processor's bytes replaced, as a host that saved them would
    hand them back. */
inline juce::MemoryBlock WithComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    juce::MemoryBlock block;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
        {
            element->deleteAllTextElements();
            element->addTextElement (component.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        }
    return block;
}

/** The parameter values in the processor's state as the host saves it. */
inline std::map<juce::String, double> SavedValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto component = ComponentState (saved);
    std::map<juce::String, double> values;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}
