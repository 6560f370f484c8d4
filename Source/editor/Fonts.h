#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The three faces compiled into the module and the fonts made from them, built once on
// first use (JUCE's own statics must exist first) and shared by every editor. Painting
// only copies these (a juce::Font shares its internals), never builds one.

/** The interface face: nearly every text of the editor and its pages. */
const juce::Font& interface_font();
/** The strip face: the label strip the screen writes over the display. */
const juce::Font& strip_font();
/** The symbol face: the pages' close-button glyph. */
const juce::Font& symbol_font();

/** The interface face at the whole pixel heights 0 to 127. */
const std::array<juce::Font, 128>& font_table();

/** The font_table entry for a size truncated toward zero; out-of-range sizes give entry 127. */
const juce::Font& font_for_size (float size) noexcept;
