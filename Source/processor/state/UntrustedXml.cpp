#include "processor/state/UntrustedXml.h"

#include <algorithm>
#include <cstring>
#include <limits>

std::unique_ptr<juce::XmlElement> parse_untrusted_xml (const juce::String& text, bool onlyOuterElement, xml_reading_t* reading)
{
    // JUCE expands the entities of a document type declaration, and would read the
    // files it names if given an input source. None of the plug-in's texts has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    // JUCE's reader calls itself for each level of elements, and so do the value trees made
    // of them: deep text would exhaust the stack.
    juce::XmlDocument document (text);
    document.setMaximumNesting (max_xml_nesting);
    auto root = document.getDocumentElement (onlyOuterElement);
    if (reading != nullptr)
    {
        reading->children_left_out = document.getNumChildrenLeftOut();
        reading->warning = root != nullptr ? document.getLastParseError() : juce::String();
    }
    else if (document.getNumChildrenLeftOut() > 0)
        return nullptr;
    return root;
}

juce::String text_from_untrusted_bytes (const char* data, size_t size)
{
    // JUCE decodes a malformed UTF-8 sequence by fewer bytes than it steps over or copies: a
    // string sized by decoding overflows, and its XML parser runs past the end of the text.
    const auto bytes = static_cast<int> (std::min<size_t> (size, std::numeric_limits<int>::max()));
    if (bytes == 0 || ! juce::CharPointer_UTF8::isValidString (data, bytes))
        return {};
    // Nor a character in more bytes than it needs ("\xc0\xb2" for "2"), which JUCE passes on
    // but which shortens a tag name each time a state is saved and restored.
    auto text = juce::String::fromUTF8 (data, bytes);
    const auto used = static_cast<size_t> (std::find (data, data + bytes, '\0') - data);
    if (text.getNumBytesAsUTF8() != used || std::memcmp (text.toRawUTF8(), data, used) != 0)
        return {};
    return text;
}

juce::String text_from_untrusted_file (const juce::File& file)
{
    // Into memory first: a document parsed from a file may resolve entities against other
    // files beside it.
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};
    // As juce::XmlDocument reads a file (and so juce::PropertiesFile read the settings file):
    // a file an editor saved with a byte-order mark, or in UTF-16, reads as it did there.
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (size > 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
    {
        // With the zero byte JUCE puts after a file's bytes, which ends an odd last unit.
        juce::MemoryBlock ended (bytes);
        ended.append ("", 1);
        const auto decoded = juce::String::createStringFromData (ended.getData(), static_cast<int> (std::min<size_t> (ended.getSize(), std::numeric_limits<int>::max())));
        return text_from_untrusted_bytes (decoded.toRawUTF8(), decoded.getNumBytesAsUTF8());
    }
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return text_from_untrusted_bytes (data + 3, size - 3);
    return text_from_untrusted_bytes (data, size);
}
