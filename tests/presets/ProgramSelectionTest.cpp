/*
 * Tests programs as the host sees them. The fixture swaps in a catalogue of "default" plus four
 * entries, and selecting a program index applies that entry's parameters over the current values.
 * Entries that are not "zelth" states, the empty "default", non-finite values and indexes outside
 * the catalogue all leave the parameters as they are, and program names cannot be changed.
 */
#include "ProcessorFixture.h"

namespace
{
class ProgramSelection : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        const auto file = folder.Get().getChildFile ("zelth.presets");
        // The entries are a full state, one with only chorus.mix, one under another root tag, and
        // one whose nan and inf values are skipped while its chorus.tone still applies.
        ASSERT_TRUE (file.replaceWithText (
            "<presets>"
            "<zelth id=\"[bass] Full\">"
            "<PARAM id=\"chorus.mix\" value=\"40.0\"/><PARAM id=\"chorus.mode\" value=\"1.0\"/>"
            "<PARAM id=\"chorus.tone\" value=\"90.0\"/><PARAM id=\"chorus.grit\" value=\"10.0\"/>"
            "<PARAM id=\"chorus.invertedmono\" value=\"1.0\"/><PARAM id=\"reverb.mix\" value=\"25.0\"/>"
            "<PARAM id=\"bypass\" value=\"0.0\"/></zelth>"
            "<zelth id=\"[synth] Mix only\"><PARAM id=\"chorus.mix\" value=\"70.0\"/></zelth>"
            "<other id=\"[argh] Not a state\"><PARAM id=\"chorus.mix\" value=\"99.0\"/></other>"
            "<zelth id=\"[argh] Broken values\"><PARAM id=\"chorus.mix\" value=\"nan\"/>"
            "<PARAM id=\"reverb.mix\" value=\"inf\"/><PARAM id=\"chorus.tone\" value=\"5.0\"/></zelth>"
            "</presets>"));
        // The processor reads the installed file; these tests give it their own.
        UsePresets (load_presets (file));
    }

    TempFolder folder;
};

TEST_F (ProgramSelection, ProgramsAreTheCatalogueInOrder)
{
    ASSERT_EQ (processor->getNumPrograms(), 5);
    // Program names are the whole titles, tag included, not the split names.
    const std::vector<juce::String> titles { "default", "[bass] Full", "[synth] Mix only", "[argh] Not a state", "[argh] Broken values" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (processor->getProgramName (i), titles[static_cast<size_t> (i)]);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (ProgramSelection, SelectingAProgramLoadsItsValues)
{
    processor->setCurrentProgram (1);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (Read (*processor), (Values { { "chorus.mix", 40.0f }, { "chorus.mode", 1.0f }, { "chorus.tone", 90.0f },
                                            { "chorus.grit", 10.0f }, { "chorus.invertedmono", 1.0f }, { "reverb.mix", 25.0f },
                                            { "bypass", 0.0f } }));
}

TEST_F (ProgramSelection, APresetSetsOnlyWhatItHolds)
{
    Set (*processor, Changed());
    processor->setCurrentProgram (2);
    auto expected = Changed();
    // Only the one value the preset holds changes; the other six keep their Changed() values.
    expected["chorus.mix"] = 70.0f;
    EXPECT_EQ (Read (*processor), expected);

    // "default" holds nothing, so it changes nothing.
    processor->setCurrentProgram (0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (Read (*processor), expected);
}

TEST_F (ProgramSelection, DefaultOnAFreshInstanceLeavesTheSavedStateAsItWas)
{
    // On a fresh instance, selecting "default" rewrites nothing, so the saved chunk stays the same
    // byte for byte.
    const auto before = Chunk (*processor);
    processor->setCurrentProgram (0);
    EXPECT_EQ (Chunk (*processor), before);
}

TEST_F (ProgramSelection, AnEntryThatIsNotAStateChangesOnlyTheIndex)
{
    Set (*processor, Changed());
    processor->setCurrentProgram (3);
    // The index still moves to 3 even though nothing is loaded.
    EXPECT_EQ (processor->getCurrentProgram(), 3);
    EXPECT_EQ (Read (*processor), Changed());
}

TEST_F (ProgramSelection, NonFiniteValuesInAPresetAreSkipped)
{
    Set (*processor, Changed());
    processor->setCurrentProgram (4);
    auto expected = Changed();
    expected["chorus.tone"] = 5.0f;
    EXPECT_EQ (Read (*processor), expected);
}

TEST_F (ProgramSelection, IndexesOutsideTheCatalogueAreIgnored)
{
    processor->setCurrentProgram (1);
    const auto before = Read (*processor);
    // 5 is one past the last index; every case keeps index 1 and its values and gives an empty
    // name.
    for (int index : { -1, 5, 6, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        processor->setCurrentProgram (index);
        EXPECT_EQ (processor->getCurrentProgram(), 1);
        EXPECT_EQ (Read (*processor), before);
        EXPECT_EQ (processor->getProgramName (index), juce::String());
    }
}

TEST_F (ProgramSelection, ProgramNamesNeverChange)
{
    // Renaming is ignored both for a real index and for one outside the catalogue.
    processor->changeProgramName (1, "Renamed");
    processor->changeProgramName (9, "Renamed");
    EXPECT_EQ (processor->getProgramName (1), "[bass] Full");
    EXPECT_EQ (processor->getNumPrograms(), 5);
}

TEST_F (ProgramSelection, StateAfterAProgramHoldsItsValues)
{
    processor->setCurrentProgram (1);
    const auto block = Chunk (*processor);
    // A separate instance restored from the chunk must read the same values, so the saved state
    // carries what the program set.
    ZelthAudioProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (Read (other), Read (*processor));
}
} // namespace
