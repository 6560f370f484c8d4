#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** A chunk in the host format around any text: "VC2!", the text's length, the text and a zero,
    as juce::AudioProcessor::copyXmlToBinary writes it. */
inline juce::MemoryBlock StateChunkOf (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}
