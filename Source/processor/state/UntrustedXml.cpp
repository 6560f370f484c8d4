#include "processor/state/UntrustedXml.h"

#include "processor/state/XmlNesting.h"

#include <algorithm>
#include <cstring>
#include <limits>

std::unique_ptr<juce::XmlElement> parse_untrusted_xml (const juce::String& text, bool onlyOuterElement)
{
    // JUCE expands the entities of a document type declaration, and would read the
    // files it names if given an input source. Neither a state nor a preset has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;
    // JUCE's parser loops for ever on a processing instruction that text follows inside an
    // element. A state or preset file has none but its XML declaration.
    const auto start = text.trimStart();
    if ((start.startsWith ("<?") ? start.fromFirstOccurrenceOf ("?>", false, false) : start).contains ("<?"))
        return nullptr;
    // Its parser calls itself for each level of elements, and so do the value trees made
    // of them: deep text would exhaust the stack. The same scan refuses a text that ends
    // inside a character reference ("&#x..."), which the parser would read on past.
    if (! xml_nesting_within (text))
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement (onlyOuterElement);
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
