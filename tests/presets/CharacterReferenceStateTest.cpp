// A character reference to no Unicode character in the processor's texts from outside: a
// host's state, a preset entry and the presets file with its titles. Each reads as U+FFFD
// wherever it stands (an id, a value, an unknown attribute, text, a title), the rest of the
// text loads as usual, and what is saved afterwards reads back as itself. Such a reference
// was made into bytes that are no UTF-8, which overflowed each string later copied from them.
#include "ProcessorFixture.h"

#include "processor/state/PresetCatalogue.h"
#include "processor/state/UntrustedXml.h"

#include "RepeatedText.h"


namespace
{
const std::string& replacement = replacement_character;

struct illegal_t
{
    const char* name;
    std::string reference;
    /** The UTF-8 bytes it reads as. */
    std::string read;
};

void PrintTo (const illegal_t& illegal, std::ostream* os) { *os << illegal.name; }

const illegal_t illegal_references[] {
    { "PastTheLastCharacter", "&#x400041;", replacement },
    { "DecimalPastTheLastCharacter", "&#99999999;", replacement },
    { "Surrogate", "&#xD800;", replacement },
    { "NegativeAsACharacter", "&#xFFFFFFFF;", replacement },
    { "TwelvePastTheLastCharacter", Repeated ("&#x400041;", 12), Repeated (replacement, 12) },
};

/** A state that sets chorus.mix and reverb.mix, with the reference in an unknown attribute of
    a parameter, in the id and value of a parameter element of no parameter, and in text. */
std::string StateText (const std::string& reference, bool declaration = true)
{
    return std::string (declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " : "") + "<zelth>"
         + "<PARAM id=\"chorus.mix\" value=\"70.0\" note=\"n" + reference + "\"/>"
         + "<PARAM id=\"" + reference + "\" value=\"" + reference + "\"/>"
         + "<other>t" + reference + "</other>"
         + "<PARAM id=\"reverb.mix\" value=\"50.0\"/>"
         + "</zelth>";
}

std::string PresetsFile (const std::string& reference)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presets>\n"
           "  <zelth id=\"[reverb] Before\"><PARAM id=\"chorus.mix\" value=\"20.0\"/></zelth>\n"
           "  <zelth id=\"" + reference + "\"><PARAM id=\"chorus.mix\" value=\"50.0\" note=\"" + reference + "\"/></zelth>\n"
           "  <zelth id=\"[reverb] After\"><PARAM id=\"chorus.mix\" value=\"80.0\"/></zelth>\n"
           "</presets>\n";
}

/** The entries of a presets file holding `text`. */
std::vector<preset_t> LoadPresets (const std::string& text)
{
    const TempFolder folder;
    const auto file = folder.Get().getChildFile ("zelth.presets");
    if (! file.replaceWithData (text.data(), text.size()))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return load_presets (file);
}

bool IsSoundUtf8 (const std::string& bytes)
{
    return juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size()))
        && juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())).getNumBytesAsUTF8() == bytes.size();
}

class IllegalReference : public ProcessorFixture, public ::testing::WithParamInterface<illegal_t>
{
protected:
    void SetUp() override { Set (*processor, Changed()); }

    /** The values that StateText sets over Changed(). */
    static Values StateValues()
    {
        auto values = Changed();
        values["chorus.mix"] = 70.0f;
        values["reverb.mix"] = 50.0f;
        return values;
    }

    /** The state saved now holds the replacement where the reference stood, is valid UTF-8,
        and restores to itself. */
    void ExpectSavedStateHoldsTheReplacement()
    {
        const auto& read = GetParam().read;
        const auto saved = Chunk (*processor);
        const auto text = ChunkText (saved);
        EXPECT_TRUE (IsSoundUtf8 (text)) << text;

        const auto xml = parse_untrusted_xml (text_from_untrusted_bytes (text.data(), text.size()));
        ASSERT_NE (xml, nullptr) << text;
        const auto* mix = xml->getChildByAttribute ("id", "chorus.mix");
        ASSERT_NE (mix, nullptr) << text;
        EXPECT_EQ (mix->getStringAttribute ("note").toStdString(), "n" + read);
        const auto* other = xml->getChildByAttribute ("id", juce::String::fromUTF8 (read.data(), static_cast<int> (read.size())));
        ASSERT_NE (other, nullptr) << "no parameter element with the replacement as its id in " << text;
        EXPECT_EQ (other->getStringAttribute ("value").toStdString(), read);

        const auto values = Read (*processor);
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (Chunk (*processor), saved);
        EXPECT_EQ (Read (*processor), values);
    }

    /** The presets file with the reference in an entry's title and parameter, as the processor's programs. */
    void UsePresetsFile()
    {
        UsePresets (LoadPresets (PresetsFile (GetParam().reference)));
    }
};

TEST_P (IllegalReference, InTheHostsStateReadsAsTheReplacement)
{
    const auto chunk = ChunkOf (StateText (GetParam().reference));
    processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (Read (*processor), StateValues());
    ExpectSavedStateHoldsTheReplacement();
}

TEST_P (IllegalReference, InAPresetEntryReadsAsTheReplacement)
{
    auto presets = processor->GetPresets().presets;
    presets.push_back ({ "[argh] Referenced", StateText (GetParam().reference, false) });
    UsePresets (std::move (presets));
    const auto index = processor->getNumPrograms() - 1;
    processor->setCurrentProgram (index);
    EXPECT_EQ (processor->getCurrentProgram(), index);
    EXPECT_EQ (Read (*processor), StateValues());
    ExpectSavedStateHoldsTheReplacement();
}

// The title a host shows for the program, and the browser's name for it; the file's other
// entries load as usual.
TEST_P (IllegalReference, InThePresetsFileReadsAsTheReplacementInTheTitle)
{
    UsePresetsFile();
    ASSERT_EQ (processor->getNumPrograms(), 4);
    EXPECT_EQ (processor->getProgramName (1), "[reverb] Before");
    EXPECT_EQ (processor->getProgramName (2).toStdString(), GetParam().read);
    EXPECT_EQ (processor->getProgramName (3), "[reverb] After");
    EXPECT_EQ (processor->GetPresets().names[2], GetParam().read);

    const float mixes[] { 20.0f, 50.0f, 80.0f };
    for (int i = 1; i <= 3; ++i)
    {
        processor->setCurrentProgram (i);
        EXPECT_EQ (Read (*processor).at ("chorus.mix"), mixes[i - 1]) << "program " << i;
    }
    EXPECT_NE (ChunkText (Chunk (*processor)).find ("value=\"80.0\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P (References, IllegalReference, ::testing::ValuesIn (illegal_references),
                          [] (const ::testing::TestParamInfo<illegal_t>& info) { return std::string (info.param.name); });
} // namespace
