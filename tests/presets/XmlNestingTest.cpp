// The nesting scan against JUCE's own parser: for each way of writing levels that could
// mislead a scan (markup inside comments, CDATA, quotes or tags, entities read as elements),
// the scan lets exactly max_xml_nesting levels through and refuses one more, and where the
// parser gives a tree, the tree is as deep as the scan counted.
#include "processor/state/UntrustedXml.h"
#include "processor/state/XmlNesting.h"

#include "XmlTreeDepth.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct nesting_t
{
    const char* name;
    /** The text with its elements nested this many levels. */
    std::function<std::string (int)> text;
    /** Whether JUCE's parser returns a tree for it (some ways are errors it carries on past). */
    bool parses = true;
};

void PrintTo (const nesting_t& way, std::ostream* os) { *os << way.name; }

std::string Repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

/** `open` for each level, then `close` as many times, in a document element. */
std::function<std::string (int)> Levels (std::string open, std::string close, std::string before = {})
{
    return [=] (int levels) { return before + "<r>" + Repeated (open, levels - 1) + Repeated (close, levels - 1) + "</r>"; };
}

const nesting_t ways[] {
    { "Plain", Levels ("<a>", "</a>") },
    { "DeclarationAndCommentsFirst", Levels ("<a>", "</a>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- <r/> -->\n") },
    { "SpaceAndLineBreaks", Levels ("<a\r\n  >\r\n", "</a\t>\r\n") },
    { "SelfClosingSiblings", Levels ("<b/><c x=\"1\" /><a>", "</a><d/>") },
    { "QuotedMarkup", Levels ("<a x=\"/>\" y='</a>' z=\"<b/>\">", "</a>") },
    { "EndTagsHiddenInComments", Levels ("<a><!-- </a></a> -->", "<!--</a>--></a>") },
    { "EndTagsHiddenInCdata", Levels ("<a><![CDATA[</a></a>]]>", "</a>") },
    { "EndTagsHiddenInInstructions", Levels ("<a><?p </a></a> ?>", "</a>") },
    { "CommentInsideAStartTag", Levels ("<a <!-- /> --> x=\"1\" <!-- /> -->>", "</a>") },
    { "EndTagsOfOtherNames", Levels ("<a>", "</zz>") },
    { "References", Levels ("<a x=\"&amp;&#60;&#x3c;\">&lt;&gt;&#47;&#x3E;", "</a>") },
    // An entity the parser does not know stands for its own name, read as elements when
    // it begins with "<".
    { "ElementsInAnUnknownEntity",
      [] (int levels) { return "<r>&" + Repeated ("<a>", levels - 1) + Repeated ("</a>", levels - 1) + ";</r>"; } },
    // The parser gives up on a start tag at a quote that follows no "=", and reads on from
    // there as text: the quote hides nothing.
    { "QuoteAfterNoEquals", Levels ("<x '/><a>", "</a>"), false },
    // Nor does an attribute without quotes, or one without "=".
    { "AttributeWithoutQuotes", Levels ("<x y=z '><a>", "</a>"), false },
    { "AttributeWithoutEquals", Levels ("<x y '><a>", "</a>"), false },
};

class XmlNesting : public ::testing::TestWithParam<nesting_t>
{
};

TEST_P (XmlNesting, LetsTheLimitThroughAndRefusesOneLevelMore)
{
    const auto& way = GetParam();
    for (const auto levels : { 1, 2, max_xml_nesting, max_xml_nesting + 1, max_xml_nesting + 3 })
    {
        const auto text = juce::String::fromUTF8 (way.text (levels).c_str());
        EXPECT_EQ (xml_nesting_within (text), levels <= max_xml_nesting) << levels << " levels";

        juce::XmlDocument document (text);
        const auto parsed = document.getDocumentElement();
        if (way.parses)
        {
            ASSERT_NE (parsed, nullptr) << document.getLastParseError() << " at " << levels << " levels";
            EXPECT_EQ (XmlTreeDepth (*parsed), levels);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Ways, XmlNesting, ::testing::ValuesIn (ways),
                          [] (const ::testing::TestParamInfo<nesting_t>& info) { return std::string (info.param.name); });

TEST (XmlNestingScan, RefusesTextJucesParserWouldReadPast)
{
    // The parser steps over the character that ends a hexadecimal reference, the end too.
    for (const char* text : { "<r x=\"&#x", "<r x=\"&#x4", "<r>&#x", "<r>&#x12" })
        EXPECT_FALSE (xml_nesting_within (text)) << text;
    // A decimal one stops at the end.
    for (const char* text : { "<r x=\"&#1", "<r>&#12", "<r>&#" })
        EXPECT_TRUE (xml_nesting_within (text)) << text;
}

TEST (XmlNestingScan, RefusesADocumentTypeWhoseEntitiesCouldNestWithoutBound)
{
    EXPECT_FALSE (xml_nesting_within ("<!DOCTYPE r [<!ENTITY e \"<a>&e;</a>\">]><r>&e;</r>"));
    EXPECT_FALSE (xml_nesting_within ("<?xml version=\"1.0\"?>\n<!DOCTYPE r><r/>"));
}

TEST (XmlNestingScan, ManyElementsSideBySideAreNotDeep)
{
    const auto text = "<zelth>" + Repeated ("<PARAM id=\"chorus.mix\" value=\"1\"/><x><y></y></x>", 50000) + "</zelth>";
    EXPECT_TRUE (xml_nesting_within (juce::String (text)));
}

TEST (XmlNestingScan, DeepTextIsRefusedBeforeTheParserSeesIt)
{
    for (const auto levels : { 10000, 100000 })
    {
        const auto text = Repeated ("<a>", levels) + Repeated ("</a>", levels);
        EXPECT_FALSE (xml_nesting_within (juce::String (text))) << levels;
        EXPECT_EQ (parse_untrusted_xml (juce::String (text)), nullptr) << levels;
        // Also unclosed, and as the parser reads an entity.
        EXPECT_FALSE (xml_nesting_within (juce::String (Repeated ("<a>", levels)))) << levels;
        EXPECT_FALSE (xml_nesting_within (juce::String ("<r>&" + Repeated ("<a>", levels) + ";</r>"))) << levels;
    }
}
} // namespace
