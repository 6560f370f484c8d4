#include "processor/state/StateRestore.h"
#include "processor/ZelthAudioProcessor.h"

// The host's state chunk is JUCE's binary XML wrapper: "VC2!", the text length, the
// value tree as one line of XML and a zero byte.

void ZelthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = value_tree.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void ZelthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The same checks as juce::AudioProcessor::getXmlFromBinary; the text is then parsed
    // as untrusted input (no document type declaration, nothing resolved outside it).
    constexpr uint32_t magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return; // empty, or the top bit set

    const auto text = text_from_untrusted_bytes (static_cast<const char*> (data) + 8, static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)));
    if (const auto xml = parse_untrusted_xml (text))
        quillarbor::restore_state (value_tree, *xml);
}
