/*
 * Checks how font_for_size picks a table entry for a requested size and which typefaces the font
 * accessors return. A parameterised suite covers the size cases, and two plain tests compare
 * typeface pointers and the outlines of a single glyph.
 */
#include "editor/Fonts.h"

#include <gtest/gtest.h>

namespace
{
struct size_case_t
{
    float size;
    float expected_height;
};

// Names each parameter case after its size in gtest output instead of a dump of raw bytes.
void PrintTo (const size_case_t& c, std::ostream* os) { *os << "size_" << c.size; }

class FontForSize : public ::testing::TestWithParam<size_case_t>
{
};

TEST_P (FontForSize, TruncatesToATableEntry)
{
    const auto [size, expected] = GetParam();
    EXPECT_FLOAT_EQ (font_for_size (size).getHeight(), expected) << "size " << size;
}

INSTANTIATE_TEST_SUITE_P (Sizes, FontForSize,
                          ::testing::Values (size_case_t { 28.8f, 28.0f },
                                             size_case_t { 32.4f * 1.5f, 48.0f },
                                             size_case_t { 127.99f, 127.0f },
                                             size_case_t { 128.0f, 127.0f },
                                             size_case_t { 500.0f, 127.0f },
                                             size_case_t { -3.0f, 127.0f },
                                             size_case_t { 1.0f, 1.0f },
                                             // height 0 is raised to JUCE's smallest height
                                             size_case_t { 0.7f, 0.1f }));

TEST (Fonts, TableEntriesAreTheInterfaceFace)
{
    // Equal addresses show that the lookup returns a reference into the table rather than a new
    // font.
    EXPECT_EQ (&font_for_size (28.8f), &font_table()[28]);
    EXPECT_EQ (font_table()[40].getTypefacePtr(), interface_font().getTypefacePtr());
    EXPECT_NE (interface_font().getTypefacePtr(), strip_font().getTypefacePtr());
    EXPECT_NE (interface_font().getTypefacePtr(), symbol_font().getTypefacePtr());
    EXPECT_EQ (interface_font().getTypefaceName(), "Quicksand");
}

TEST (Fonts, SymbolFaceHasTheCloseGlyph)
{
    // Lays one character out at height 20 and returns its outline path; by default that character
    // is 0x2716.
    const auto outline = [] (const juce::Font& font, juce::juce_wchar character = 0x2716)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font.withHeight (20.0f), juce::String::charToString (character), 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path;
    };
    EXPECT_FALSE (outline (symbol_font()).isEmpty());
    // The interface face lacks it: it draws its own missing-glyph box, the same as for a
    // private-use character, rather than taking the glyph from another face.
    EXPECT_EQ (outline (interface_font()).toString(), outline (interface_font(), 0xe000).toString());
    // Also differing from the symbol face's glyph rules out the previous equality holding merely
    // because both paths were empty.
    EXPECT_NE (outline (interface_font()).toString(), outline (symbol_font()).toString());
}
} // namespace
