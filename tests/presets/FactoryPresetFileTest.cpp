/*
 * Checks the shipped preset file, found through an environment variable or two folders above the
 * test binary. Every entry after the built-in "default" must have a unique title, a category from
 * the catalogue's colour table, a non-empty name, and a "zelth" root that holds each of the seven
 * parameters once, within its range. A second test gathers the distinct values of each parameter
 * across all entries and requires the library to move each control away from its default.
 */
#include "processor/state/PresetCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
juce::File factory_file()
{
    // CTest names the source folder; run by hand from build/, it is the parent.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ZELTH_SOURCE_DIR", {});
    const auto source = fromEnvironment.isNotEmpty()
                          ? juce::File (fromEnvironment)
                          : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    return source.getChildFile ("Resources/zelth.presets");
}

struct Range
{
    double low, high;
};

// Ids and the range each may take in a factory preset; "bypass" spans 0 to 0, so no factory preset
// may be stored bypassed.
const std::map<juce::String, Range> parameters {
    { "chorus.mix", { 0, 100 } },  { "chorus.mode", { 0, 1 } },         { "chorus.tone", { 0, 100 } },
    { "chorus.grit", { 0, 100 } }, { "chorus.invertedmono", { 0, 1 } }, { "reverb.mix", { 0, 100 } },
    { "bypass", { 0, 0 } },
};

TEST (FactoryPresetFile, EveryPresetIsATaggedCompleteState)
{
    ASSERT_TRUE (factory_file().existsAsFile()) << factory_file().getFullPathName();
    const quillarbor::PresetCatalogue catalogue (factory_file());
    ASSERT_GE (catalogue.Count(), 25) << "default and at least 24 factory presets";

    std::set<std::string> titles;
    // Index 0 is the built-in "default", which is not read from the file and holds no parameters,
    // so the checks start at 1.
    for (int i = 1; i < catalogue.Count(); ++i)
    {
        const auto& preset = catalogue.presets[static_cast<size_t> (i)];
        SCOPED_TRACE (preset.id);
        EXPECT_TRUE (titles.insert (preset.id).second) << "duplicate title";
        EXPECT_EQ (catalogue.colours.count (catalogue.categories[static_cast<size_t> (i)]), 1u) << "tag outside the table";
        EXPECT_FALSE (catalogue.names[static_cast<size_t> (i)].empty());

        const auto xml = juce::parseXML (juce::String (preset.xml));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("zelth"));
        // The loader removes the title's "id" attribute, so any attribute left on the root fails
        // here.
        EXPECT_EQ (xml->getNumAttributes(), 0);
        std::set<juce::String> seen;
        for (auto* param : xml->getChildIterator())
        {
            EXPECT_TRUE (param->hasTagName ("PARAM"));
            const auto id = param->getStringAttribute ("id");
            ASSERT_EQ (parameters.count (id), 1u) << id;
            EXPECT_TRUE (seen.insert (id).second) << id;
            // A missing value reads as NaN, which fails both bounds below.
            const auto value = param->getDoubleAttribute ("value", std::nan (""));
            EXPECT_GE (value, parameters.at (id).low) << id;
            EXPECT_LE (value, parameters.at (id).high) << id;
        }
        // Every id is known and none is seen twice, so an equal count means all seven are present.
        EXPECT_EQ (seen.size(), parameters.size());
    }
}

// The library should show each control at work, not just the defaults.
TEST (FactoryPresetFile, CoversEveryControl)
{
    const quillarbor::PresetCatalogue catalogue (factory_file());
    std::map<juce::String, std::set<double>> values;
    for (int i = 1; i < catalogue.Count(); ++i)
        if (auto xml = juce::parseXML (juce::String (catalogue.presets[static_cast<size_t> (i)].xml)))
            for (auto* param : xml->getChildIterator())
                values[param->getStringAttribute ("id")].insert (param->getDoubleAttribute ("value"));

    EXPECT_TRUE (values["chorus.mode"].count (0.0) && values["chorus.mode"].count (1.0));
    // At least five distinct values, so besides both ends the library holds at least three
    // settings in between.
    EXPECT_GE (values["chorus.mode"].size(), 5u) << "blends between the two models";
    EXPECT_TRUE (values["chorus.tone"].count (0.0) && values["chorus.tone"].count (100.0));
    EXPECT_TRUE (values["chorus.grit"].count (100.0));
    EXPECT_TRUE (values["chorus.invertedmono"].count (1.0));
    EXPECT_TRUE (values["reverb.mix"].count (100.0));
    EXPECT_TRUE (values["chorus.mix"].count (0.0) && values["chorus.mix"].count (100.0));
}
} // namespace
