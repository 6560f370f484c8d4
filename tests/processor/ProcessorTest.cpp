/*
 * Checks what a host sees of ZelthAudioProcessor: its parameters in index order with ranges and
 * defaults, its name, tail, MIDI flags and buses, which bus layouts it accepts, how the raw bypass
 * value reads as bypassed, that toggling bypass goes through the host parameter, and that
 * processing before any prepare leaves no error. The fixture declares the user folder before the
 * processor, so the folder exists for the processor's whole life and is destroyed after it.
 */
#include "processor/ZelthAudioProcessor.h"

#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct ProcessorFixture : ::testing::Test
{
    OfflineUserFolder userFolder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
};

struct ParameterCase
{
    const char* id;
    float minimum, maximum, defaultValue;
    bool isBool;
};

// The table's order is the host's parameter index order; index 6, bypass, is the one the later
// tests reach by number.
const std::vector<ParameterCase> parameterTable {
    { "chorus.mix", 0.0f, 100.0f, 0.0f, false },
    { "chorus.mode", 0.0f, 1.0f, 0.0f, false },
    { "chorus.tone", 0.0f, 100.0f, 50.0f, false },
    { "chorus.grit", 0.0f, 100.0f, 0.0f, false },
    { "chorus.invertedmono", 0.0f, 1.0f, 0.0f, true },
    { "reverb.mix", 0.0f, 100.0f, 0.0f, false },
    { "bypass", 0.0f, 1.0f, 0.0f, true },
};
} // namespace

TEST_F (ProcessorFixture, ParametersInHostOrderWithRangesAndDefaults)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), (int) parameterTable.size());
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& expected = parameterTable[i];
        SCOPED_TRACE (expected.id);
        // RangedAudioParameter gives the ID and range that AudioProcessorParameter alone lacks.
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected.id);
        // The display name is the ID itself.
        EXPECT_EQ (withId->getName (256), expected.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_EQ (withId->getLabel(), "");
        const auto& range = withId->getNormalisableRange();
        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);
        // No value has been set yet, so mapping the normalised value back through the range gives
        // the default.
        EXPECT_EQ (withId->convertFrom0to1 (withId->getValue()), expected.defaultValue);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (withId) != nullptr, expected.isBool);
        // Only continuous parameters are held to a linear range with no step.
        if (! expected.isBool)
        {
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
        }
    }
    EXPECT_EQ (processor->GetValueTreeState().state.getType().toString(), "zelth");
}

TEST_F (ProcessorFixture, NameTailMidiAndBypassParameter)
{
    EXPECT_EQ (processor->getName(), "zelth");
    // The tail is positive infinity.
    EXPECT_TRUE (std::isinf (processor->getTailLengthSeconds()));
    EXPECT_GT (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    ASSERT_NE (processor->getBypassParameter(), nullptr);
    // The bypass parameter is the same object as index 6 of the list.
    EXPECT_EQ (processor->getBypassParameter(), processor->getParameters()[6]);
    EXPECT_EQ (processor->getBusCount (true), 1);
    EXPECT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
}

TEST_F (ProcessorFixture, LayoutTable)
{
    struct Case
    {
        int in, out;
        bool accepted;
    };
    // Up to two channels a side are accepted, with a disabled bus (0) allowed on either side;
    // stereo in to mono out is refused, as is anything over two channels.
    const std::vector<Case> cases {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 0, 2, true }, { 2, 0, true }, { 0, 0, true },
        { 2, 1, false }, { 1, 3, false }, { 3, 2, false }, { 6, 6, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.in));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.out));
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted) << c.in << " in, " << c.out << " out";
    }
}

TEST_F (ProcessorFixture, IsBypassedAboveTheThresholdOnly)
{
    // The raw normalised value counts, not the on/off reading of a bool parameter (>= 0.5).
    struct threshold_case_t
    {
        float value;
        bool bypassed;
    };
    // The cut is strictly above 1e-5: 1e-5 and the float just below it stay active, the next float
    // above bypasses, and 0.25, which a bool parameter would read as off, bypasses.
    const threshold_case_t cases[] {
        { 0.0f, false }, { 1e-6f, false }, { std::nextafter (1e-5f, 0.0f), false }, { 1e-5f, false },
        { std::nextafter (1e-5f, 1.0f), true }, { 2e-5f, true }, { 0.25f, true }, { 1.0f, true },
    };
    auto* bypass = processor->getBypassParameter();
    for (const auto& c : cases)
    {
        bypass->setValue (c.value);
        EXPECT_EQ (processor->IsBypassed(), c.bypassed) << ::testing::PrintToString (c.value);
    }
}

TEST_F (ProcessorFixture, ToggleBypassFlipsTheHostParameter)
{
    struct Listener : juce::AudioProcessorListener
    {
        int changes = 0;
        // Only notifications for index 6, the bypass parameter, are counted.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes += index == 6; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } listener;
    processor->addListener (&listener);

    processor->ToggleBypass();
    EXPECT_TRUE (processor->IsBypassed());
    // The first toggle sets the raw value to 1.
    EXPECT_EQ (*processor->GetValueTreeState().getRawParameterValue ("bypass"), 1.0f);
    processor->ToggleBypass();
    EXPECT_FALSE (processor->IsBypassed());
    // Two toggles gave two notifications, so each toggle reaches host listeners through the
    // parameter.
    EXPECT_EQ (listener.changes, 2);

    processor->removeListener (&listener);
}

TEST_F (ProcessorFixture, ResetDspBeforeAnyPrepareIsSafe)
{
    processor->GetErrors().Clear(); // a machine without the shared data folder starts with error 4
    // Neither ResetDsp nor a block processed before prepareToPlay may raise an error.
    processor->ResetDsp();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}

TEST (ProcessorCreation, CreationHookMakesIndependentInstances)
{
    // Declared first, so the folder outlives both processors.
    OfflineUserFolder userFolder;
    std::unique_ptr<juce::AudioProcessor> a (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> b (createPluginFilter());
    ASSERT_NE (dynamic_cast<ZelthAudioProcessor*> (a.get()), nullptr);
    ASSERT_NE (dynamic_cast<ZelthAudioProcessor*> (b.get()), nullptr);
    a->getParameters()[0]->setValue (0.75f);
    // Setting a's first parameter leaves b's at 0, so the two share no parameter state.
    EXPECT_EQ (b->getParameters()[0]->getValue(), 0.0f);
}
