/*
 * Saves the parameter tree as XML in JUCE's binary wrapper, and restores it only when the root tag
 * matches the tree's type.
 */
#include "processor/ZelthAudioProcessor.h"

void ZelthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = value_tree.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void ZelthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Unparseable data or a mismatched tag leaves the current state unchanged.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (value_tree.state.getType()))
            value_tree.replaceState (juce::ValueTree::fromXml (*xml));
}
