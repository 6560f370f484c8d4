// Damaged states kept from the state fuzzer (scripts/fuzz-state.sh), each read as the host's chunk
// and, without a chunk header, as the text of a selected preset entry. The processor must return,
// change nothing where it refuses the input, and save a state that restores to itself; and it
// must read no byte past the end of the input or of any text it makes of it, which the guarded
// cases see in a normal build as well.
#include "ProcessorFixture.h"

#include "GuardedAllocations.h"

#include <cstdlib>

#include <optional>

namespace
{
struct damaged_t
{
    const char* name;
    std::string bytes;
    /** The values afterwards (the rest as before) when the input is read, none when refused. */
    std::optional<std::map<std::string, float>> read;
};

void PrintTo (const damaged_t& input, std::ostream* os) { *os << input.name; }

template <size_t size>
std::string Bytes (const char (&literal)[size])
{
    return std::string (literal, size - 1); // zero bytes included
}

const damaged_t damaged[] {
    // Not UTF-8 inside the XML declaration: JUCE's parser stepped past the end of the text.
    { "NotUtf8InTheDeclaration",
      Bytes ("VC2!/\x00" "\x00" "\x00" "<?") + std::string (73, '\xff')
          + Bytes ("xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zelth/>\x00"),
      std::nullopt },
    // A lone continuation byte: the string JUCE made of the preset entry was written past its end.
    { "LoneContinuationByte",
      Bytes ("VC2!c\x01" "\x00" "\x00" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             "  <PARAM id=\"chorus.mix\" \x80" "alue=\"100.0\"/>\r\n"
             "  <PARAM id=\"chorus.mode\" value=\"0.5\"/>\r\n"
             "  <PARAM id=\"chorus.tone\" value=\"0.0\"/>\r\n"
             "  <PARAM id=\"chorus.grit\" value=\"100.0\"/>\r\n"
             "  <PARAM id=\"chorus.invertedmono\" value=\"1.0\"/>\r\n"
             "  <:ARAM id=\"reverb.mix\" value=\"100.0\"/>\r\n"
             "  <PARAM id=\"bypass\" value=\"0.0\"/>\r\n"
             "</zelth>\r\n"
             "\x00"),
      std::nullopt },
    // "value" twice in one element: the first was in use, the last was saved.
    { "RepeatedValueAttribute",
      Bytes ("VC2!b\x01" "\x00" "\x00" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             "  <PARAM id=\"chorus.mix\" value=\"85.0\"/>\r\n"
             "  <PARAM id=\"chorus.mode\" value=\"0.85\"/>\r\n"
             "  <PARAM id=\"chorus.tone\" value=\"25.0\"/>\r\n"
             "  <PARAM id=\"chorus.grit\" value=\"45.N4juce20RangedAudioParametenvertedmono\" value=\"0.0\"/>\r\n"
             "  <PARAM id=\"reverb.mix\" value=\"30.0\"/>\r\n"
             "  <PARAM id=\"bypass\" value=\"0.0\"/>\r\n"
             "</zelth>\r\n"
             "\x00"),
      std::map<std::string, float> { { "chorus.mix", 85.0f }, { "chorus.mode", 0.85f }, { "chorus.tone", 25.0f },
                                     { "chorus.grit", 45.0f }, { "reverb.mix", 30.0f }, { "bypass", 0.0f } } },
    // Text after a processing instruction inside an element: JUCE's parser looped for ever.
    { "InstructionThenText",
      Bytes ("VC2!_\x01" "\x00" "\x00" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             "  <PARAM id=\"chorus.mix\" value=\"60.0\"/>\r\n"
             "  <PARAM id=\"chorus.mode\" val0.466.0\"/>\r\n"
             "  <?>RAM id=\"chorus.tone\" value=\"02.0\"/>\r\n"
             "  <PARAM id=\"chorus.grit\" value=\"0.0\"/>\r\n"
             "  \x13" "<PARAM id=\"chorus.invertedmono\" value=\"1.0\"/>/>\r\n"
             "  <P\xc2" "\xad" "AM id=\"reverb.mix\" value=\"0.0\"/>\r\n"
             "  <PA<?xml version=\"1.0\" encoding=\"UTF-8\"?>>\r\n"
             "\x00"),
      std::nullopt },
    // The same in a short state: the instruction is passed over and the state read.
    { "InstructionThenTextInAState",
      Bytes ("VC2!8\x00" "\x00" "\x00" "<zelth><PARAM id=\"chorus.mix\" value=\"70\"/><?x?>y</zelth>\x00"),
      std::map<std::string, float> { { "chorus.mix", 70.0f } } },
    // A character reference cut off by the end of the text: JUCE's parser read on past it.
    { "UnendedCharacterReference",
      Bytes ("VC2!Q\x00" "\x00" "\x00" "<zelth><PARA iMd=\"&quot;chorus&#46;mode  value=\"&#x"), std::nullopt },
    // "2" written in two bytes in a tag name: the tag lost a character each time the saved state
    // was restored and saved again.
    { "OverlongCharacter",
      Bytes ("VC2!b\x01" "\x00" "\x00" "<?xml versionreverb.mixoding=\"UTF-4\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             "  <PARA<1e39M id=\"chorus.mode\" vabypass.w\"/>\r\n"
             "  A<Pne\" value=\"40.0\"/>\r\n"
             "  <PA<PARAMpone\"0 va  <PA<PARAMpo  <PA<PARAMpone\"0 v<PARAM id=\"chording=\"UTF-8\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             " <PARAM <PARA<\r\n"
             "<zelth>\r\n"
             "  <PARA<Pne\" value=\"40.0\"/>\r\n"
             "ing=\"UTF-8\"?>\r\n"
             "\r\n"
             "<zelth>\r\n"
             " <PARAM <PARA<\r\n"
             "<zelth>\r\n"
             "  <PARA<Pne\" value=\"40.0\"/>\r\n"
             "  <PA<PAR\xc0" "\xb2" "pone\"0 va  <PA<PARAMpo  <PA<PARAMpone\"0 va  <PA<PARAMpone\"0<R<\rARAM id=\"reve valuPne\" value=\"40.0\"/>\r\n"
             "  <PARAL&ampone\" value=\"40.0\"/>\r\n"
             "  <PARAL&amp; id=\"chorus.grit\" va--=\"btp</zeR=M id="),
      std::nullopt },
};

class DamagedState : public ProcessorFixture, public ::testing::WithParamInterface<damaged_t>
{
protected:
    void SetUp() override
    {
        Set (*processor, Changed());
        before = Chunk (*processor);
    }

    /** The values, and that the saved chunk restores to the same chunk and values. */
    void ExpectReadAsItShould()
    {
        const auto& input = GetParam();
        const auto values = Read (*processor);
        if (! input.read.has_value())
        {
            EXPECT_EQ (values, Changed());
            EXPECT_EQ (Chunk (*processor), before);
        }
        else
        {
            auto expected = Changed();
            for (const auto& [id, value] : *input.read)
                expected[id] = value;
            for (const auto& [id, value] : expected)
                EXPECT_NEAR (values.at (id), value, 1e-4f) << id;
        }

        const auto saved = Chunk (*processor);
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (Chunk (*processor), saved);
        EXPECT_EQ (Read (*processor), values);
    }

    /** The input without a chunk header as the last preset entry; its program index. */
    int AddAsPresetEntry()
    {
        auto text = GetParam().bytes;
        if (text.starts_with ("VC2!"))
            text.erase (0, 8);
        auto presets = processor->GetPresets().presets;
        presets.push_back ({ "[argh] Damaged", text });
        UsePresets (std::move (presets));
        return processor->getNumPrograms() - 1;
    }

    juce::MemoryBlock before;
};

TEST_P (DamagedState, AsTheHostsChunk)
{
    const auto& bytes = GetParam().bytes;
    processor->setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
    ExpectReadAsItShould();
}

TEST_P (DamagedState, AsAPresetEntry)
{
    const auto index = AddAsPresetEntry();
    processor->setCurrentProgram (index);
    EXPECT_EQ (processor->getCurrentProgram(), index);
    ExpectReadAsItShould();
}

/** The input read as the host's chunk, then as a preset entry, with every block taken meanwhile
    (the input's own copy too) placed against a page that cannot be read: a read past the end
    of a text ends this child process. */
[[noreturn]] void ReadGuardedAndExit (ZelthAudioProcessor& processor, const std::string& bytes, int entry)
{
    {
        const ScopedGuardedAllocations guard;
        const std::string chunk (bytes);
        processor.setStateInformation (chunk.data(), static_cast<int> (chunk.size()));
        processor.setCurrentProgram (entry);
    }
    std::exit (0);
}

TEST_P (DamagedState, ReadsNoBytePastTheEndOfAnyText)
{
    const auto index = AddAsPresetEntry();
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (ReadGuardedAndExit (*processor, GetParam().bytes, index), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (KeptInputs, DamagedState, ::testing::ValuesIn (damaged),
                          [] (const ::testing::TestParamInfo<damaged_t>& info) { return std::string (info.param.name); });
} // namespace
