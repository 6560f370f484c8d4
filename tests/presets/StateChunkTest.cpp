/*
 * Pins down the state chunk: four magic bytes "VC2!", a little-endian 32-bit text length, the XML
 * text on one line, and a trailing zero byte, so the length equals the size minus nine. The tests
 * check the exact text for default and changed values, round trips into a fresh processor, and
 * that each refused chunk changes neither the values nor the bytes saved afterwards. Restores
 * apply only the finite values they hold, clamp them to each range, skip unknown ids and trailing
 * bytes, and save left-out parameters in the value tree's order.
 */
#include "ProcessorFixture.h"

namespace
{
class StateChunk : public ProcessorFixture
{
protected:
    static juce::uint32 Word (const juce::MemoryBlock& block, size_t offset)
    {
        // Builds the word from bytes in little-endian order, matching the header on any machine.
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    static void ExpectWellFormed (const juce::MemoryBlock& block)
    {
        // More than nine bytes means there is at least one byte of text between the header and the
        // terminator.
        ASSERT_GT (block.getSize(), 9u);
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
        EXPECT_EQ (Word (block, 4), block.getSize() - 9);
        EXPECT_EQ (bytes[block.getSize() - 1], 0);
        const auto text = ChunkText (block);
        // Looks for CR, LF and NUL inside the text; the search string is built with a length of 3
        // so that the NUL is included.
        EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos) << "one line";
    }

    void Restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
};

TEST_F (StateChunk, DefaultInstanceWritesTheExactBytes)
{
    const auto block = Chunk (*processor);
    ExpectWellFormed (block);
    // Parameters come out ordered by id, and each value is written in its own range, so
    // chorus.tone's default reads 50.0.
    EXPECT_EQ (ChunkText (block),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth>"
               "<PARAM id=\"bypass\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.grit\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.invertedmono\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.mix\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.mode\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.tone\" value=\"50.0\"/>"
               "<PARAM id=\"reverb.mix\" value=\"0.0\"/>"
               "</zelth>");
}

TEST_F (StateChunk, ChangedValuesAreWrittenInTheParametersOwnRanges)
{
    Set (*processor, Changed());
    const auto block = Chunk (*processor);
    ExpectWellFormed (block);
    EXPECT_EQ (ChunkText (block),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth>"
               "<PARAM id=\"bypass\" value=\"1.0\"/>"
               "<PARAM id=\"chorus.grit\" value=\"33.0\"/>"
               "<PARAM id=\"chorus.invertedmono\" value=\"1.0\"/>"
               "<PARAM id=\"chorus.mix\" value=\"42.5\"/>"
               "<PARAM id=\"chorus.mode\" value=\"0.75\"/>"
               "<PARAM id=\"chorus.tone\" value=\"12.0\"/>"
               "<PARAM id=\"reverb.mix\" value=\"64.0\"/>"
               "</zelth>");
}

TEST_F (StateChunk, RoundTripRestoresAllSevenValues)
{
    Set (*processor, Changed());
    const auto block = Chunk (*processor);

    ZelthAudioProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (Read (other), Changed());
    // The restored processor saves exactly the same bytes.
    EXPECT_EQ (Chunk (other), block);
}

TEST_F (StateChunk, RejectedChunksChangeNothing)
{
    Set (*processor, Changed());
    // Built from a default instance, so each broken copy differs from the state under test and a
    // wrongly accepted chunk would show.
    const auto good = [] {
        ZelthAudioProcessor defaults;
        return Chunk (defaults);
    }();
    const auto before = Chunk (*processor);

    // Writes the word into the four bytes at the offset, least significant byte first, as the
    // header stores it.
    auto withWord = [&] (size_t offset, juce::uint32 word) {
        auto block = good;
        auto* bytes = static_cast<unsigned char*> (block.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char> (word >> (8 * i));
        return block;
    };
    // The true length, so the cases below can be near misses of it: with the top bit set, or
    // halved, which ends the text partway through the XML.
    const auto textLength = static_cast<juce::uint32> (good.getSize() - 9);
    auto wrongRoot = ChunkText (good);
    wrongRoot.replace (wrongRoot.find ("<zelth>"), 7, "<other>");
    wrongRoot.replace (wrongRoot.rfind ("</zelth>"), 8, "</other>");

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", juce::MemoryBlock() },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withWord (0, 0x21324357) },
        { "big-endian magic", withWord (0, 0x56433221) },
        { "length 0", withWord (4, 0) },
        { "top bit set", withWord (4, 0x80000000u | textLength) },
        { "length -1", withWord (4, 0xffffffffu) },
        { "cut inside the XML", withWord (4, textLength / 2) },
        { "wrong root", ChunkOf (wrongRoot) },
        { "root in other case", ChunkOf ("<Zelth><PARAM id=\"chorus.mix\" value=\"1.0\"/></Zelth>") },
        { "not XML", ChunkOf ("chorus.mix = 1") },
        { "document type", ChunkOf ("<?xml version=\"1.0\"?><!DOCTYPE zelth [<!ENTITY v \"1.0\">]>"
                                    "<zelth><PARAM id=\"chorus.mix\" value=\"&v;\"/></zelth>") },
        // JUCE's own parser recurses on this entity until the stack runs out.
        { "self-referencing entity", ChunkOf ("<?xml version=\"1.0\"?><!DOCTYPE zelth [<!ENTITY a \"x&a;\">]>"
                                              "<zelth><PARAM id=\"chorus.mix\" value=\"&a;\"/></zelth>") },
    };
    // After each refused chunk, both the values and the next saved bytes must match the state
    // before.
    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        Restore (block);
        EXPECT_EQ (Read (*processor), Changed());
        EXPECT_EQ (Chunk (*processor), before);
    }
    // A null pointer is ignored even when a nonzero size comes with it.
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (Read (*processor), Changed());
}

TEST_F (StateChunk, LengthBeyondTheDataReadsTheBytesPresent)
{
    ZelthAudioProcessor source;
    Set (source, Changed());
    auto block = Chunk (source);
    auto* bytes = static_cast<unsigned char*> (block.getData());
    // The length word now claims far more bytes than the block holds; the restore still reads the
    // text that is there.
    bytes[4] = 0xff, bytes[5] = 0xff, bytes[6] = 0xff, bytes[7] = 0x7f;

    Restore (block);
    EXPECT_EQ (Read (*processor), Changed());
}

TEST_F (StateChunk, BytesAfterTheTextAreIgnored)
{
    // As a VST3 host stores it: the processor's chunk, then the wrapper's own trailer.
    ZelthAudioProcessor source;
    Set (source, Changed());
    auto block = Chunk (source);
    // The trailer even holds a root element, but the length word ends the text before it, so only
    // the saved values are restored.
    block.append ("JUCEPrivateData\0\x01\x02<zelth/>", 27);

    Restore (block);
    EXPECT_EQ (Read (*processor), Changed());
}

TEST_F (StateChunk, NonFiniteValuesLeaveThoseParametersAsTheyWere)
{
    Set (*processor, Changed());
    // 1e39 is beyond what a float can hold, and the OTHER child with nan comes after reverb.mix's
    // PARAM; each non-finite value is skipped, so only reverb.mix and bypass change.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth>"
                             "<PARAM id=\"chorus.mix\" value=\"nan\"/>"
                             "<PARAM id=\"chorus.mode\" value=\"inf\"/>"
                             "<PARAM id=\"chorus.tone\" value=\"-inf\"/>"
                             "<PARAM id=\"chorus.grit\" value=\"1e39\"/>"
                             "<PARAM id=\"chorus.invertedmono\" value=\"NaN\"/>"
                             "<PARAM id=\"reverb.mix\" value=\"20.0\"/>"
                             "<PARAM id=\"bypass\" value=\"0.0\"/>"
                             "<OTHER id=\"reverb.mix\" value=\"nan\"/>"
                             "</zelth>";
    Restore (ChunkOf (text));

    auto expected = Changed();
    expected["reverb.mix"] = 20.0f;
    expected["bypass"] = 0.0f;
    EXPECT_EQ (Read (*processor), expected);

    // The saved text must hold no non-finite value, checked in any letter case.
    const auto saved = ChunkText (Chunk (*processor));
    EXPECT_EQ (juce::String (saved).indexOfIgnoreCase ("nan"), -1) << saved;
    EXPECT_EQ (juce::String (saved).indexOfIgnoreCase ("inf"), -1) << saved;
}

TEST_F (StateChunk, PartialStateKeepsTheOthersAndSavesAllSeven)
{
    Set (*processor, Changed());
    // The unknown id is passed over, and the parameters the state leaves out keep their values.
    Restore (ChunkOf ("<zelth><PARAM id=\"chorus.mix\" value=\"20.0\"/><PARAM id=\"unknown\" value=\"5\"/></zelth>"));

    auto expected = Changed();
    expected["chorus.mix"] = 20.0f;
    EXPECT_EQ (Read (*processor), expected);

    // Saving after a partial restore writes all seven, so a fresh instance gets every value, not
    // only chorus.mix.
    ZelthAudioProcessor other;
    const auto saved = Chunk (*processor);
    other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (Read (other), expected);
}

// Parameters that a restored state leaves out are written back in the value tree's own
// order, so a state that changes no value saves the same bytes as before.
TEST_F (StateChunk, ParametersLeftOutAreSavedInTheValueTreesOrder)
{
    const auto before = Chunk (*processor);
    Restore (ChunkOf ("<zelth/>"));
    EXPECT_EQ (Chunk (*processor), before);

    // chorus.mode's nan is skipped, so chorus.mode is saved with the left-out parameters in the
    // value tree's order, after reverb.mix, which the state did hold.
    Restore (ChunkOf ("<zelth><PARAM id=\"reverb.mix\" value=\"20.0\"/><PARAM id=\"chorus.mode\" value=\"nan\"/></zelth>"));
    EXPECT_EQ (ChunkText (Chunk (*processor)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <zelth>"
               "<PARAM id=\"reverb.mix\" value=\"20.0\"/>"
               "<PARAM id=\"bypass\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.grit\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.invertedmono\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.mix\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.mode\" value=\"0.0\"/>"
               "<PARAM id=\"chorus.tone\" value=\"50.0\"/>"
               "</zelth>");
}

TEST_F (StateChunk, ValuesOutsideTheRangeAreClampedByTheParameter)
{
    // 250 is above chorus.mix's top of 100 and -3 is below chorus.mode's 0; each ends at the
    // nearest bound.
    Restore (ChunkOf ("<zelth><PARAM id=\"chorus.mix\" value=\"250\"/><PARAM id=\"chorus.mode\" value=\"-3\"/></zelth>"));
    const auto values = Read (*processor);
    EXPECT_EQ (values.at ("chorus.mix"), 100.0f);
    EXPECT_EQ (values.at ("chorus.mode"), 0.0f);
}
} // namespace
