// What a VST3 host sees of the factory presets and of the saved state, with the
// product's own preset file installed where the plug-in looks for it.
#include "HostState.h"
#include "InstalledPresets.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <map>
#include <vector>

namespace
{
// The title comes from each top-level element's id attribute. The map holds each nested element's
// id with its unnormalised value.
struct FactoryPreset
{
    juce::String title;
    std::map<juce::String, double> values;
};

/** The presets as the file holds them, read independently of the plug-in. */
std::vector<FactoryPreset> ReadFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    // A missing or unparsable file gives an empty list, which SetUp's size check then rejects.
    if (auto root = juce::parseXML (InstalledPresets::FactoryFile()))
        for (auto* child : root->getChildIterator())
        {
            FactoryPreset preset { child->getStringAttribute ("id"), {} };
            for (auto* param : child->getChildIterator())
                preset.values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
            presets.push_back (preset);
        }
    return presets;
}

// Turns a file value into the 0..1 a host parameter takes. The four percentage parameters are
// divided by 100 (chorus.tone 12 becomes 0.12), and the rest are taken as already normalised.
float Normalised (const juce::String& id, double value)
{
    return static_cast<float> (id == "chorus.mix" || id == "chorus.tone" || id == "chorus.grit" || id == "reverb.mix"
                                   ? value / 100.0
                                   : value);
}

/** Equal ids, values equal up to the float rounding of a parameter's range. */
void ExpectNear (const std::map<juce::String, double>& actual, const std::map<juce::String, double>& expected)
{
    // Sizes are compared first, so a missing or extra id fails before the per-id checks run.
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [id, value] : expected)
    {
        ASSERT_EQ (actual.count (id), 1u) << id;
        EXPECT_NEAR (actual.at (id), value, 1e-4) << id;
    }
}

// Gets the VST3 IComponent through JUCE's extensions visitor and queries it for IUnitInfo. The
// result is null when either step fails. Otherwise the pointer holds a reference from
// queryInterface that the caller must release.
Steinberg::Vst::IUnitInfo* UnitInfo (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);

    Steinberg::Vst::IUnitInfo* info = nullptr;
    if (visitor.component != nullptr)
        visitor.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&info));
    return info;
}

// presets_file is declared before plugin, so the file is in place before any instance loads, and
// the instance is destroyed before the file is removed.
class HostPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (presets_file.Installed());
        factory = ReadFactoryPresets();
        ASSERT_GE (factory.size(), 24u);
        plugin = plugin_host::Load();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (44100.0, 512);
    }

    InstalledPresets presets_file;
    std::vector<FactoryPreset> factory;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (HostPrograms, ProgramsAreDefaultThenTheFileTitles)
{
    // Program 0 is "default" and the file's presets follow from 1, so there is one more program
    // than presets.
    ASSERT_EQ (plugin->getNumPrograms(), (int) factory.size() + 1);
    EXPECT_EQ (plugin->getProgramName (0), "default");
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ (plugin->getProgramName ((int) i + 1), factory[i].title);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_F (HostPrograms, OneProgramListCalledFactoryPresetsAndAProgramParameter)
{
    auto* info = UnitInfo (*plugin);
    ASSERT_NE (info, nullptr);
    ASSERT_EQ (info->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (info->getProgramListInfo (0, list), Steinberg::kResultOk);
    // list.name is an array of UTF-16 units, read through JUCE's UTF-16 pointer.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (list.name))),
               "Factory Presets");
    EXPECT_EQ (list.programCount, (int) factory.size() + 1);
    info->release();

    // The program selector is found only by the name fallback in FindParameter.
    EXPECT_NE (plugin_host::FindParameter (*plugin, "Program"), nullptr);
}

// The host's parameters read the program's values as soon as it is picked (here with no
// editor open, when the plug-in's message thread is its own), and what the host saves, the
// processor's own state, holds them too.
TEST_F (HostPrograms, SelectingAProgramSetsItsParameters)
{
    for (size_t i = 0; i < factory.size(); ++i)
    {
        SCOPED_TRACE (factory[i].title);
        // Offset by one because program 0 is the default.
        plugin->setCurrentProgram ((int) i + 1);
        for (const auto& [id, value] : factory[i].values)
            EXPECT_NEAR (plugin_host::FindParameter (*plugin, id)->getValue(), Normalised (id, value), 1e-6) << id;
        // Settle lets values pass both ways before the current program and the saved state are
        // read.
        plugin_host::Settle (*plugin);
        EXPECT_EQ (plugin->getCurrentProgram(), (int) i + 1);
        ASSERT_EQ (factory[i].values.size(), 7u);
        // The saved values are compared with the file's unnormalised numbers, not with the
        // normalised ones.
        ExpectNear (SavedValues (*plugin), factory[i].values);
    }
}

TEST_F (HostPrograms, SavedStateRestoresAllSevenValues)
{
    const std::map<juce::String, double> changed {
        { "chorus.mix", 42.5 }, { "chorus.mode", 0.75 },        { "chorus.tone", 12.0 }, { "chorus.grit", 33.0 },
        { "chorus.invertedmono", 1.0 }, { "reverb.mix", 64.0 }, { "bypass", 1.0 },
    };
    // Each value is set normalised, for example reverb.mix 64 becomes 0.64.
    for (const auto& [id, value] : changed)
        plugin_host::FindParameter (*plugin, id)->setValueNotifyingHost (Normalised (id, value));

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    // The processor's chunk comes first; the wrapper's trailer follows it.
    const auto component = ComponentState (saved);
    ASSERT_GT (component.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (component.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // Bytes 4 to 7 hold the little-endian length of the XML text that starts at byte 8. For length
    // 300, the text spans bytes 8 to 307 and byte 308 must be zero. The ASSERT_LT keeps that index
    // inside the block.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_LT (8 + length, component.getSize());
    EXPECT_EQ (bytes[8 + length], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth>")) << text;
    EXPECT_TRUE (text.contains ("<PARAM id=\"chorus.mix\" value=\"42.5\"/>")) << text;
    // No carriage return or line feed may appear, so the text is one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // A second, fresh instance ensures the values come only from the saved block.
    auto restored = plugin_host::Load();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (44100.0, 512);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    // Settle carries the restored state through to the host-side parameters before they are read.
    plugin_host::Settle (*restored);
    for (const auto& [id, value] : changed)
        EXPECT_NEAR (plugin_host::FindParameter (*restored, id)->getValue(), Normalised (id, value), 1e-6) << id;
}
} // namespace
