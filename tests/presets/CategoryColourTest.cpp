/*
 * Checks the catalogue's table of category tags and their colours, and the text and background
 * shades that CategoryColour derives from it. Both tests build the catalogue from an empty
 * juce::File, so the table must be complete without any presets file being read.
 */
#include "processor/state/PresetCatalogue.h"

#include <gtest/gtest.h>

namespace
{
// Every entry is fully opaque (alpha 0xff). The size check in the first test means an extra tag
// fails too, not just a missing one.
const std::vector<std::pair<std::string, juce::uint32>> expected_table {
    { "argh", 0xffff7f50 },        { "bass", 0xff8b4513 },        { "drive", 0xffdaa520 },
    { "filter", 0xff1766be },      { "modulation", 0xff20bffa },  { "digital", 0xffffd700 },
    { "reverb", 0xff008080 },      { "reverb-send", 0xff48a4a4 }, { "delay", 0xffdafeff },
    { "delay-send", 0xffe4feff },  { "drum-real", 0xffffe4c4 },   { "drum-elec", 0xff778899 },
    { "synth", 0xff4caca1 },       { "guit-dist", 0xffcd5c5c },   { "guit-crunch", 0xffdb7093 },
    { "guit-clean", 0xffd5d4c3 },
};

TEST (CategoryColours, TableHoldsTheSixteenTagsWithTheirColours)
{
    const quillarbor::PresetCatalogue catalogue { juce::File() };
    // ASSERT stops the test before the loop, so a table of the wrong size is reported once rather
    // than as many per-tag failures.
    ASSERT_EQ (catalogue.colours.size(), expected_table.size());
    for (const auto& [tag, argb] : expected_table)
    {
        // Counting first means at() below cannot throw for a missing tag.
        ASSERT_EQ (catalogue.colours.count (tag), 1u) << tag;
        EXPECT_EQ (catalogue.colours.at (tag).getARGB(), argb) << tag;
    }
}

TEST (CategoryColours, LightIsTextAndDarkIsBackground)
{
    const quillarbor::PresetCatalogue catalogue { juce::File() };
    struct Case
    {
        std::string tag;
        bool light;
        juce::uint32 argb;
    };
    // white 75 % toward the tag's colour, black 25 % toward it; unknown: white on nothing.
    const std::vector<Case> cases {
        { "reverb", true, juce::Colour (0xffffffff).interpolatedWith (juce::Colour (0xff008080), 0.75f).getARGB() },
        { "reverb", false, juce::Colour (0xff000000).interpolatedWith (juce::Colour (0xff008080), 0.25f).getARGB() },
        { "bass", false, juce::Colour (0xff000000).interpolatedWith (juce::Colour (0xff8b4513), 0.25f).getARGB() },
        { "unknown", true, 0xffffffff },
        { "unknown", false, 0x00000000 },
        { "", false, 0x00000000 },
        { "Reverb", false, 0x00000000 },
    };
    // Tags are matched exactly, so "Reverb" and "" get the unknown result, which is transparent
    // black as a background.
    for (const auto& c : cases)
        EXPECT_EQ (catalogue.CategoryColour (c.tag, c.light).getARGB(), c.argb) << c.tag << " light " << c.light;

    // Whole-number check of the blend itself: 0x80 * 0.25 = 0x20.
    EXPECT_EQ (catalogue.CategoryColour ("reverb", false).getARGB(), 0xff002020u);
}
} // namespace
