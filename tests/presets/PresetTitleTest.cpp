/*
 * Runs split_preset_title over a table of titles. It splits at the first "] ": the category is
 * what lies after the first character, and the name is what follows the blank. With no "] " the
 * category is empty and the whole title is the name. Both outputs start as "stale", so every case
 * shows that both are overwritten.
 */
#include "processor/state/PresetCatalogue.h"

#include <gtest/gtest.h>

namespace
{
struct TitleCase
{
    std::string title, category, name;
};

// Lets GoogleTest print a failing case by its title alone.
void PrintTo (const TitleCase& c, std::ostream* os) { *os << "'" << c.title << "'"; }

class PresetTitle : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P (PresetTitle, SplitsAtTheFirstBracketAndBlank)
{
    const auto& c = GetParam();
    std::string category = "stale", name = "stale";
    split_preset_title (c.title, category, name);
    EXPECT_EQ (category, c.category);
    EXPECT_EQ (name, c.name);
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetTitle,
                          ::testing::Values (TitleCase { "[bass] Deep Sub", "bass", "Deep Sub" },
                                             TitleCase { "[synth]  Pad", "synth", " Pad" },
                                             TitleCase { "Plain title", "", "Plain title" },
                                             TitleCase { "x", "", "x" },
                                             TitleCase { "", "", "" },
                                             TitleCase { "]", "", "]" },
                                             TitleCase { "bass] Thing", "ass", "Thing" },
                                             TitleCase { "] rest of it", " rest of it", "rest of it" },
                                             TitleCase { "[a] b] c", "a", "b] c" },
                                             TitleCase { "[reverb]Tight", "", "[reverb]Tight" },
                                             TitleCase { "[] Untagged", "", "Untagged" },
                                             TitleCase { "[drive] ", "drive", "" }));
} // namespace
