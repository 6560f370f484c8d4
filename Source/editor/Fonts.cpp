#include "editor/Fonts.h"

#include "ZelthFonts.h"

namespace
{
juce::Font make_font (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
}

struct embedded_fonts_t
{
    // Member order is construction order: the faces, then the table.
    juce::Font interface_face = make_font (ZelthFonts::interface_ttf, ZelthFonts::interface_ttfSize);
    juce::Font strip_face = make_font (ZelthFonts::strip_otf, ZelthFonts::strip_otfSize);
    juce::Font symbol_face = make_font (ZelthFonts::symbol_ttf, ZelthFonts::symbol_ttfSize);
    std::array<juce::Font, 128> table;

    embedded_fonts_t()
    {
        // JUCE 7 takes no glyphs from other faces, so a glyph the face lacks stays undrawn.
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = interface_face.withHeight (static_cast<float> (i));
    }
};

const embedded_fonts_t& embedded_fonts()
{
    static const embedded_fonts_t fonts;
    return fonts;
}
} // namespace

const juce::Font& interface_font() { return embedded_fonts().interface_face; }
const juce::Font& strip_font() { return embedded_fonts().strip_face; }
const juce::Font& symbol_font() { return embedded_fonts().symbol_face; }
const std::array<juce::Font, 128>& font_table() { return embedded_fonts().table; }

const juce::Font& font_for_size (float size) noexcept
{
    // Compare before converting: a huge or NaN size must never reach the integer conversion.
    if (! (size > -1.0f && size < 128.0f))
        return font_table()[127];
    return font_table()[static_cast<size_t> (static_cast<int> (size))];
}
