// A restored state or a recalled preset sets every parameter to exactly its value, whatever the
// host left there before: also a value between a switch's steps, which reads as the same step.
#include "ProcessorFixture.h"

#include <functional>
#include <map>
#include <vector>

namespace
{
/** Records the values the processor reports to the host, per parameter index. */
class HostNotices : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        told[index].push_back (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, std::vector<float>> told;
};

/** The two states that the cases come back to: every parameter on one side of its steps. */
struct side_t
{
    const char* name;
    float normalised; // of every parameter
};

const side_t low { "low", 0.25f }, high { "high", 0.75f };

/** A switch is off at "low" and on at "high"; a range sits at a quarter or three quarters. */
float Expected (const juce::RangedAudioParameter& parameter, const side_t& side)
{
    return parameter.convertTo0to1 (parameter.convertFrom0to1 (side.normalised));
}

// Host values on both sides of each step of a switch.
const float in_between[] { 0.03f, 0.3f, 0.466f, 0.55f, 0.7f, 0.97f };

class ExactRestore : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        for (const auto& side : { low, high })
        {
            for (auto* parameter : Parameters())
                parameter->setValueNotifyingHost (Expected (*parameter, side));
            states.push_back (Chunk (*processor));
            texts.push_back (ChunkText (states.back()));
        }

        // The same two states as presets, after "default".
        const auto file = folder.Get().getChildFile ("zelth.presets");
        ASSERT_TRUE (file.replaceWithText ("<presets>" + Element (texts[0], "[reverb] Low") + Element (texts[1], "[reverb] High")
                                           + "</presets>"));
        UsePresets (load_presets (file));
        ASSERT_EQ (processor->getNumPrograms(), 3);
        processor->addListener (&notices);
    }

    void TearDown() override { processor->removeListener (&notices); }

    /** A saved state's element as a preset with this title. */
    static std::string Element (const std::string& chunkText, const std::string& title)
    {
        auto element = chunkText.substr (chunkText.find ("<zelth>"));
        return element.replace (0, 7, "<zelth id=\"" + title + "\">");
    }

    std::vector<juce::RangedAudioParameter*> Parameters() const
    {
        std::vector<juce::RangedAudioParameter*> parameters;
        for (const auto& id : parameter_ids)
            parameters.push_back (processor->GetValueTreeState().getParameter (id));
        return parameters;
    }

    /** Every parameter reads exactly the side's value, and the host heard of the one the case moved. */
    void ExpectExactly (const side_t& side, const juce::RangedAudioParameter& moved)
    {
        for (auto* parameter : Parameters())
            EXPECT_EQ (parameter->getValue(), Expected (*parameter, side)) << parameter->paramID;
        const auto& told = notices.told[moved.getParameterIndex()];
        EXPECT_TRUE (! told.empty() && told.back() == Expected (moved, side)) << "the host was not told of " << moved.paramID;
    }

    std::vector<juce::MemoryBlock> states;
    std::vector<std::string> texts;
    TempFolder folder;
    HostNotices notices;
};

TEST_F (ExactRestore, EveryParameterComesBackExactlyFromBetweenItsSteps)
{
    const std::vector<std::pair<const char*, std::function<void (size_t)>>> ways {
        { "state", [this] (size_t side) { processor->setStateInformation (states[side].getData(), (int) states[side].getSize()); } },
        { "program", [this] (size_t side) { processor->setCurrentProgram ((int) side + 1); } },
    };
    for (const auto& [way, restore] : ways)
        for (size_t side = 0; side < 2; ++side)
            for (auto* parameter : Parameters())
                for (const float value : in_between)
                {
                    SCOPED_TRACE (testing::Message() << way << " " << (side == 0 ? low : high).name << ", "
                                                     << parameter->paramID << " at " << value);
                    parameter->setValueNotifyingHost (value);
                    ASSERT_EQ (parameter->getValue(), value) << "taken as the host sent it";
                    notices.told.clear();
                    restore (side);
                    ExpectExactly (side == 0 ? low : high, *parameter);
                    EXPECT_EQ (ChunkText (Chunk (*processor)), texts[side]) << "saved again with other bytes";
                }
}

TEST_F (ExactRestore, WhatTheStateLeavesOutKeepsTheHostsValue)
{
    // "default" and a state of one parameter hold no value for the switches.
    auto* mono = processor->GetValueTreeState().getParameter ("chorus.invertedmono");
    auto* bypass = processor->GetValueTreeState().getParameter ("bypass");
    mono->setValueNotifyingHost (0.466f);
    bypass->setValueNotifyingHost (0.55f);

    processor->setCurrentProgram (0);
    const auto partial = ChunkOf ("<zelth><PARAM id=\"chorus.mix\" value=\"10.0\"/></zelth>");
    processor->setStateInformation (partial.getData(), (int) partial.getSize());

    EXPECT_EQ (mono->getValue(), 0.466f);
    EXPECT_EQ (bypass->getValue(), 0.55f);
    EXPECT_EQ (processor->GetValueTreeState().getParameter ("chorus.mix")->getValue(), 0.1f);
}

TEST_F (ExactRestore, ValuesAreReadAsTheValueTreeReadsThem)
{
    // A child without a value stands for the default, the last child of an id wins, and a child
    // of another tag counts as well.
    auto* mono = processor->GetValueTreeState().getParameter ("chorus.invertedmono");
    auto* bypass = processor->GetValueTreeState().getParameter ("bypass");
    auto* tone = processor->GetValueTreeState().getParameter ("chorus.tone");
    for (auto* parameter : { mono, bypass, tone })
        parameter->setValueNotifyingHost (0.3f);
    const auto chunk = ChunkOf ("<zelth><PARAM id=\"chorus.tone\"/><OTHER id=\"bypass\" value=\"0.0\"/>"
                                "<PARAM id=\"chorus.invertedmono\" value=\"1.0\"/><PARAM id=\"chorus.invertedmono\" value=\"0.0\"/></zelth>");
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (mono->getValue(), 0.0f);
    EXPECT_EQ (bypass->getValue(), 0.0f);
    EXPECT_EQ (tone->getValue(), 0.5f);
}
} // namespace
