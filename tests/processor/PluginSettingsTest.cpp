// The plug-in settings both deliverables are built from. The AAX plug-in cannot be built
// on these machines, so its settings are checked here, where the shared code sees them.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string FourCharacters (int code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char> ((code >> shift) & 0xff);
    return text;
}
} // namespace

TEST (PluginSettings, NamesCodesAndVersion)
{
    EXPECT_STREQ (JucePlugin_Name, "zelth");
    EXPECT_STREQ (JucePlugin_Desc, "zelth");
    EXPECT_STREQ (JucePlugin_Manufacturer, "quillarbor");
    EXPECT_EQ (FourCharacters (JucePlugin_ManufacturerCode), "Qarb");
    EXPECT_EQ (FourCharacters (JucePlugin_PluginCode), "Zelt");
    EXPECT_STREQ (JucePlugin_VersionString, "0.9.82");
    EXPECT_EQ (JucePlugin_VersionCode, 2386);
    EXPECT_EQ (JucePlugin_VersionCode, (0 << 16) | (9 << 8) | 82);
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);
}

TEST (PluginSettings, Vst3)
{
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx|Modulation|Reverb");
    EXPECT_EQ (JucePlugin_Build_VST3, 1);
    EXPECT_EQ (JUCE_VST3_CAN_REPLACE_VST2, 0);
}

TEST (PluginSettings, Aax)
{
    // Reverb (bit 3) and modulation (bit 5) of the AAX plug-in categories.
    EXPECT_EQ (JucePlugin_AAXCategory, 0x28);
    const std::string identifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
    EXPECT_TRUE (identifier.size() > 9 && identifier.substr (identifier.size() - 9) == ".fx.zelth") << identifier;
    EXPECT_EQ (JucePlugin_AAXManufacturerCode, JucePlugin_ManufacturerCode);
    EXPECT_EQ (JucePlugin_AAXProductId, JucePlugin_PluginCode);
    EXPECT_EQ (JucePlugin_AAXDisableBypass, 0);
}
