#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** How deep elements may nest in XML that comes from outside. The plug-in's own files nest
    three levels at most (presets file, entry, parameter); the rest is margin. */
constexpr int max_xml_nesting = 32;

/** What became of a text read by parse_untrusted_xml, beyond its tree. */
struct xml_reading_t
{
    /** Children of the document element left out for nesting deeper than `max_xml_nesting`. */
    int children_left_out = 0;
    /** What the parser read on past (an unknown entity, a bad character reference); empty when nothing. */
    juce::String warning;
};

/** Parses XML that came from outside (a preset file, a host's state chunk, the settings file,
    the update feed) from text in memory only: no document type declaration is accepted, so no
    entity is ever expanded and no other file is ever opened. Elements may nest
    `max_xml_nesting` levels: without `reading`, a deeper text is refused (null); with it, each
    child of the document element that nests deeper is left out and counted there, and the
    others are kept. Takes time in proportion to the text's length, whatever its shape. */
std::unique_ptr<juce::XmlElement> parse_untrusted_xml (const juce::String& text, bool onlyOuterElement = false,
                                                       xml_reading_t* reading = nullptr);

/** The text of bytes that came from outside (a host's state chunk, a preset entry), up to the
    first zero byte; empty when they are not valid UTF-8 in its shortest form. Reads no byte
    beyond `size`. */
juce::String text_from_untrusted_bytes (const char* data, size_t size);

/** The text of an XML file, read into memory and decoded as JUCE reads an XML file: UTF-16 when
    it begins with a UTF-16 byte-order mark, else UTF-8, a UTF-8 byte-order mark passed over.
    Then as `text_from_untrusted_bytes`: empty when the file cannot be read or the text is not
    valid. */
juce::String text_from_untrusted_file (const juce::File& file);
