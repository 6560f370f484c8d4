#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML that came from outside (a preset file, a host's state chunk) from text in
    memory only: no document type declaration is accepted, so no entity is ever expanded
    and no other file is ever opened. Returns null when the text is not a plain document
    (also when it holds a processing instruction other than a leading XML declaration, nests
    deeper than `max_xml_nesting` or ends inside a character reference). */
std::unique_ptr<juce::XmlElement> parse_untrusted_xml (const juce::String& text, bool onlyOuterElement = false);

/** The text of bytes that came from outside (a host's state chunk, a preset entry), up to the
    first zero byte; empty when they are not valid UTF-8 in its shortest form. Reads no byte
    beyond `size`. */
juce::String text_from_untrusted_bytes (const char* data, size_t size);
