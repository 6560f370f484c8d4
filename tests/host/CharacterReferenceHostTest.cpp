// A character reference to no Unicode character (beyond U+10FFFF, a surrogate, negative as a
// character) in the texts the plug-in reads from outside, through the built bundle in a host:
// a program's title in the presets file, a host's state and the user's settings file. Each
// reads as U+FFFD, the rest loads as usual, and what the plug-in hands back or writes holds
// the replacement. Each case runs in a new run of this program, so that a crash fails that
// case alone.
#include "HostState.h"
#include "InstalledPresets.h"
#include "PluginHost.h"
#include "SettingsWriter.h"
#include "StateChunk.h"
#include "TempFolder.h"

#include "RepeatedText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string& replacement = replacement_character;

enum class place_t
{
    presets_file,
    state,
    settings_file,
};

struct referenced_case_t
{
    const char* name;
    place_t place;
    std::string reference;
    /** The UTF-8 bytes it reads as. */
    std::string read;
};

void PrintTo (const referenced_case_t& c, std::ostream* os) { *os << c.name; }

const referenced_case_t referenced_cases[] {
    { "PresetTitlePastTheLastCharacter", place_t::presets_file, Repeated ("&#x400041;", 12), Repeated (replacement, 12) },
    { "PresetTitleSurrogates", place_t::presets_file, "[bass] &#xD800;&#xDFFF;", "[bass] " + replacement + replacement },
    { "StateDecimalPastTheLastCharacter", place_t::state, Repeated ("&#99999999;", 12), Repeated (replacement, 12) },
    { "StateNegativeAsACharacter", place_t::state, "&#xFFFFFFFF;", replacement },
    { "SettingsKeyPastTheLastCharacter", place_t::settings_file, Repeated ("&#x400041;", 12), Repeated (replacement, 12) },
};

juce::String Utf8 (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

bool IsValidUtf8 (const juce::MemoryBlock& bytes)
{
    return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
}

/** The processor's state text inside what the host saves. */
juce::MemoryBlock ComponentText (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto component = ComponentState (saved);
    if (component.getSize() < 9)
        return {};
    return juce::MemoryBlock (static_cast<const char*> (component.getData()) + 8, component.getSize() - 9);
}

double Mix (juce::AudioPluginInstance& plugin)
{
    plugin_host::Settle (plugin);
    const auto values = SavedValues (plugin);
    const auto found = values.find ("chorus.mix");
    return found != values.end() ? found->second : -1.0;
}

/** The presets file with the reference as the title of its middle entry, and in an attribute
    of that entry's parameter: the host's program names, and the values each program sets. */
void PresetsCase (std::ostringstream& findings, const referenced_case_t& c)
{
    TempFolder folder;
    const auto file = folder.Get().getChildFile ("zelth.presets");
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presets>\n"
                             "  <zelth id=\"[reverb] Before\"><PARAM id=\"chorus.mix\" value=\"20.0\"/></zelth>\n"
                             "  <zelth id=\"" + c.reference + "\"><PARAM id=\"chorus.mix\" value=\"50.0\" note=\"" + c.reference + "\"/></zelth>\n"
                             "  <zelth id=\"[reverb] After\"><PARAM id=\"chorus.mix\" value=\"80.0\"/></zelth>\n"
                             "</presets>\n";
    if (! file.replaceWithData (text.data(), text.size()))
    {
        findings << "cannot write the presets file; ";
        return;
    }
    InstalledPresets presets (file);
    if (const auto installed = presets.Installed(); ! installed)
    {
        findings << installed.message() << "; ";
        return;
    }
    auto plugin = plugin_host::Load();
    if (plugin == nullptr)
    {
        findings << "no instance; ";
        return;
    }
    plugin->prepareToPlay (44100.0, 512);

    const std::vector<std::string> titles { "[reverb] Before", c.read, "[reverb] After" };
    if (plugin->getNumPrograms() != 4)
        findings << plugin->getNumPrograms() << " programs; ";
    for (int i = 1; i < plugin->getNumPrograms() && i <= 3; ++i)
        if (const auto name = plugin->getProgramName (i); name != Utf8 (titles[static_cast<size_t> (i - 1)]))
            findings << "program " << i << " is called '" << name.toStdString() << "'; ";

    const double mixes[] { 20.0, 50.0, 80.0 };
    for (int i = 1; i < plugin->getNumPrograms() && i <= 3; ++i)
    {
        plugin->setCurrentProgram (i);
        if (const auto mix = Mix (*plugin); mix != mixes[i - 1])
            findings << "program " << i << " set chorus.mix to " << mix << "; ";
    }
    plugin->setCurrentProgram (2);
    if (! IsValidUtf8 (ComponentText (*plugin)))
        findings << "the state saved after the program is not UTF-8; ";
}

/** A host's state with the reference in the id and value of a parameter element of no
    parameter and in text, beside a value it sets: the state the host saves next. */
void StateCase (std::ostringstream& findings, const referenced_case_t& c)
{
    auto plugin = plugin_host::Load();
    if (plugin == nullptr)
    {
        findings << "no instance; ";
        return;
    }
    plugin->prepareToPlay (44100.0, 512);
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto state = WithComponentState (hostState, StateChunkOf ("<zelth><PARAM id=\"chorus.mix\" value=\"70.0\"/>"
                                                                    "<PARAM id=\"" + c.reference + "\" value=\"" + c.reference + "\"/>"
                                                                    "<other>" + c.reference + "</other></zelth>"));
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    if (const auto mix = Mix (*plugin); mix != 70.0)
        findings << "the state set chorus.mix to " << mix << "; ";

    const auto saved = ComponentText (*plugin);
    if (! IsValidUtf8 (saved))
        findings << "the saved state is not UTF-8; ";
    const auto xml = juce::parseXML (saved.toString());
    const auto* element = xml != nullptr ? xml->getChildByAttribute ("id", Utf8 (c.read)) : nullptr;
    if (element == nullptr || element->getStringAttribute ("value") != Utf8 (c.read))
        findings << "the saved state holds no element with the replacement as id and value: " << saved.toString().toStdString() << "; ";
}

/** The settings file with a key whose name and value hold the reference: the file the plug-in
    writes back when it adds the keys it misses. */
void SettingsCase (std::ostringstream& findings, const referenced_case_t& c)
{
    TempUserFolder user;
    const auto file = user.DataFolder().getChildFile ("zelth.xml");
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                             "  <VALUE name=\"update_check\" val=\"0\"/>\n  <VALUE name=\"quality\" val=\"2\"/>\n"
                             "  <VALUE name=\"" + c.reference + "\" val=\"v" + c.reference + "\"/>\n</PROPERTIES>\n";
    if (! user.DataFolder().createDirectory() || ! file.replaceWithData (text.data(), text.size()))
    {
        findings << "cannot write the settings file; ";
        return;
    }
    if (plugin_host::Load() == nullptr)
        findings << "no instance; ";

    const auto written = file.loadFileAsString();
    if (ReadSettingsKey (user, "quality") != 2 || ReadSettingsKey (user, "update_check") != 0 || ReadSettingsKey (user, "gfx_60fps") != 1)
        findings << "the file was not written back with the user's settings and the missing keys; ";
    const auto xml = juce::parseXML (written);
    const auto* key = xml != nullptr ? xml->getChildByAttribute ("name", Utf8 (c.read)) : nullptr;
    if (key == nullptr || key->getStringAttribute ("val") != Utf8 ("v" + c.read))
        findings << "the key is not written back under its name: " << written.toStdString() << "; ";
}

std::string Run (const referenced_case_t& c)
{
    OfflineUserFolder user;
    std::ostringstream findings;
    switch (c.place)
    {
        case place_t::presets_file:
            PresetsCase (findings, c);
            break;
        case place_t::state:
            StateCase (findings, c);
            break;
        case place_t::settings_file:
            SettingsCase (findings, c);
            break;
    }
    return findings.str();
}

/** Runs the case in this (child) process and ends it: 0 when nothing went differently. */
[[noreturn]] void RunAndExit (const referenced_case_t& c)
{
    ::alarm (120);
    const auto findings = Run (c);
    std::cerr << findings << std::flush;
    // Without running static destructors: threads of the loaded module (JUCE's timer thread)
    // still run, and would use what those destroy.
    std::_Exit (findings.empty() ? 0 : 1);
}

class HostCharacterReference : public ::testing::TestWithParam<referenced_case_t>
{
};

TEST_P (HostCharacterReference, ReadsAsTheReplacementCharacter)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (RunAndExit (GetParam()), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Places, HostCharacterReference, ::testing::ValuesIn (referenced_cases),
                          [] (const ::testing::TestParamInfo<referenced_case_t>& info) { return std::string (info.param.name); });
} // namespace
