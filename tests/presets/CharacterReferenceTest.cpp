// Character references in XML from outside, read by the XML reader itself: a reference to a
// Unicode character reads as that character, and one to no character (beyond U+10FFFF, a
// surrogate, a number negative as a character) reads as U+FFFD with a warning. Every string
// the reader makes must be valid UTF-8 whose length JUCE decodes as the bytes it holds: each
// copy of a string sizes its buffer by decoding and copies by bytes.
#include "processor/state/UntrustedXml.h"

#include "RepeatedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const std::string& replacement = replacement_character;
const juce::String illegal_escape = "illegal escape sequence";

struct reference_t
{
    const char* name;
    std::string reference;
    /** The UTF-8 bytes the reference reads as. */
    std::string read;
    /** Whether the reader warns about it. */
    bool warned;
};

void PrintTo (const reference_t& reference, std::ostream* os) { *os << reference.name; }

const reference_t references[] {
    { "Decimal", "&#65;", "A", false },
    { "Hexadecimal", "&#x41;", "A", false },
    { "UpperCaseX", "&#X263a;", "\xe2\x98\xba", false },
    { "LastCharacter", "&#x10FFFF;", "\xf4\x8f\xbf\xbf", false },
    { "LastCharacterDecimal", "&#1114111;", "\xf4\x8f\xbf\xbf", false },
    { "BeforeTheSurrogates", "&#xD7FF;", "\xed\x9f\xbf", false },
    { "AfterTheSurrogates", "&#xE000;", "\xee\x80\x80", false },
    { "ReplacementCharacterItself", "&#xFFFD;", replacement, false },
    { "Zero", "&#0;", "", false }, // adds nothing, as it always did
    { "JustPastTheLast", "&#x110000;", replacement, true },
    { "JustPastTheLastDecimal", "&#1114112;", replacement, true },
    { "FarPastTheLast", "&#x400041;", replacement, true },
    { "DecimalPastTheLast", "&#99999999;", replacement, true },
    { "FirstSurrogate", "&#xD800;", replacement, true },
    { "LastSurrogate", "&#xDFFF;", replacement, true },
    { "SurrogateDecimal", "&#55296;", replacement, true },
    { "NegativeAsACharacter", "&#xFFFFFFFF;", replacement, true },
    { "TwelvePastTheLast", Repeated ("&#x400041;", 12), Repeated (replacement, 12), true },
    { "LegalBetweenIllegal", "&#xD800;&#65;&#x110000;", replacement + "A" + replacement, true },
};

enum class place_t
{
    text,
    attribute_value,
};

struct read_t
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String value;
};

std::string Document (place_t place, const std::string& inside)
{
    return place == place_t::text ? "<r>" + inside + "</r>" : "<r a=\"" + inside + "\"/>";
}

juce::String ValueIn (const juce::XmlElement& root, place_t place)
{
    return place == place_t::text ? root.getAllSubText() : root.getStringAttribute ("a");
}

/** Valid UTF-8, whose length JUCE decodes as its bytes, and which a copy made by decoding keeps. */
void ExpectSoundUtf8 (const juce::String& value)
{
    const auto* bytes = value.toRawUTF8();
    const auto length = std::strlen (bytes);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (length)));
    EXPECT_EQ (value.getNumBytesAsUTF8(), length);
    EXPECT_EQ (juce::String::fromUTF8 (bytes).toStdString(), std::string (bytes, length));
}

class CharacterReference : public ::testing::TestWithParam<reference_t>
{
};

TEST_P (CharacterReference, ReadsAsItsCharacterOrAsTheReplacementWithAWarning)
{
    const auto& reference = GetParam();
    for (const auto place : { place_t::text, place_t::attribute_value })
    {
        SCOPED_TRACE (place == place_t::text ? "in text" : "in an attribute value");
        const auto text = Document (place, "x" + reference.reference + "y");

        juce::XmlDocument document (text);
        const auto root = document.getDocumentElement();
        ASSERT_NE (root, nullptr) << document.getLastParseError();
        const auto value = ValueIn (*root, place);
        EXPECT_EQ (value.toStdString(), "x" + reference.read + "y");
        EXPECT_EQ (document.getLastParseError(), reference.warned ? illegal_escape : juce::String());
        ExpectSoundUtf8 (value);

        // The reader of text from outside reads the same, and passes the warning on.
        xml_reading_t reading;
        const auto untrusted = parse_untrusted_xml (text, false, &reading);
        ASSERT_NE (untrusted, nullptr);
        EXPECT_EQ (ValueIn (*untrusted, place).toStdString(), "x" + reference.read + "y");
        EXPECT_EQ (reading.warning, reference.warned ? illegal_escape : juce::String());
        EXPECT_NE (parse_untrusted_xml (text), nullptr) << "a warning alone refuses nothing";
    }
}

// What the tree is written as (a saved state, the settings file) reads back as itself.
TEST_P (CharacterReference, TheTreeWrittenOutReadsBackTheSame)
{
    const auto& reference = GetParam();
    const auto root = parse_untrusted_xml ("<r a=\"" + reference.reference + "\"><c>" + reference.reference + "</c></r>");
    ASSERT_NE (root, nullptr);
    const auto written = root->toString (juce::XmlElement::TextFormat().singleLine());
    ExpectSoundUtf8 (written);
    const auto again = parse_untrusted_xml (written);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getStringAttribute ("a").toStdString(), reference.read);
    EXPECT_EQ (again->getAllSubText().toStdString(), reference.read);
}

INSTANTIATE_TEST_SUITE_P (References, CharacterReference, ::testing::ValuesIn (references),
                          [] (const ::testing::TestParamInfo<reference_t>& info) { return std::string (info.param.name); });

// The warning never turns an error found before it into a warning, which would hand back the
// tree of a damaged text.
TEST (CharacterReferenceAfterAnError, TheErrorStands)
{
    for (const auto* text : { "<r><a !/>&#xD800;</r>", "<r><a b/><c d=\"&#x110000;\"/></r>", "<r><a !/><b c=\"&#xD800;\"/></r>" })
    {
        SCOPED_TRACE (text);
        juce::XmlDocument document (text);
        EXPECT_EQ (document.getDocumentElement(), nullptr);
        EXPECT_NE (document.getLastParseError(), illegal_escape);
        xml_reading_t reading;
        EXPECT_EQ (parse_untrusted_xml (text, false, &reading), nullptr);
        EXPECT_EQ (parse_untrusted_xml (text), nullptr);
    }
}
} // namespace
