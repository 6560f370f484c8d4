#pragma once

#include <juce_core/juce_core.h>

/** How deep elements may nest in XML that comes from outside. The plug-in's own files nest
    three levels at most (presets file, entry, parameter); the rest is margin. */
constexpr int max_xml_nesting = 32;

/** Whether JUCE's XML parser, given this text, would nest no element deeper than `limit`
    levels (the document element is level 1). JUCE's parser recurses once per level, and the
    value trees made from its elements once more, so deeper text would exhaust the stack.

    One pass over the text that does not recurse: it follows the parser's steps (comments,
    CDATA, processing instructions, quoted attribute values, self-closing and end tags, and
    an unknown entity whose name begins with "<", which the parser reads as elements) without
    building anything. Also false for a text with a document type declaration, whose entities
    could nest without bound, and for one that ends inside a character reference, which the
    parser would read past. */
bool xml_nesting_within (const juce::String& text, int limit = max_xml_nesting);

/** The text with each child of its document element that nests deeper than `limit` levels
    cut out, for a file of entries each read on its own (a presets file): the other entries
    still load. The text itself when no child is cut. */
juce::String xml_without_deep_children (const juce::String& text, int limit = max_xml_nesting);
