// The XML reader's nesting limit: for each way of writing levels that could mislead a count
// of tags (markup inside comments, CDATA, quotes or tags, entities read as elements), exactly
// max_xml_nesting levels are read and one more is refused, or left out with the child of the
// document element that holds it while the rest is kept.
#include "processor/state/UntrustedXml.h"

#include "SmallStackThread.h"
#include "RepeatedText.h"
#include "XmlTreeDepth.h"

#include <juce_data_structures/juce_data_structures.h>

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

/** Runs `work` on a thread with a small stack, where deep recursion would not fit. */
void OnSmallStack (std::function<void()> work)
{
    ASSERT_TRUE (RunOnThreadWithStack (small_thread_stack, std::move (work)));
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
        const auto parsed = parse_untrusted_xml (text);
        if (levels > max_xml_nesting)
            EXPECT_EQ (parsed, nullptr) << levels << " levels";
        else if (way.parses)
        {
            ASSERT_NE (parsed, nullptr) << levels << " levels";
            EXPECT_EQ (XmlTreeDepth (*parsed), levels);
        }
    }
}

// A file of entries (the presets file) keeps the others: the deep one is left out whole, and
// the reader goes on after it as if it had read it.
TEST_P (XmlNesting, LeavesOutTheDeepChildAndKeepsTheOthers)
{
    const auto& way = GetParam();
    if (! way.parses)
        return;
    for (const auto levels : { max_xml_nesting, max_xml_nesting + 1, max_xml_nesting + 3, 10000 })
    {
        const auto deep = way.text (levels);
        // The way's document element becomes the middle entry of a file one level up.
        const auto text = "<all><first n=\"1\"><p/></first>" + deep.substr (deep.find ("<r>")) + "<last n=\"3\"><p/></last></all>";
        xml_reading_t reading;
        const auto parsed = parse_untrusted_xml (juce::String::fromUTF8 (text.c_str()), false, &reading);
        ASSERT_NE (parsed, nullptr) << levels << " levels";
        const bool leftOut = levels + 1 > max_xml_nesting;
        EXPECT_EQ (reading.children_left_out, leftOut ? 1 : 0) << levels << " levels";
        juce::StringArray names;
        for (const auto* child : parsed->getChildIterator())
            if (! child->isTextElement())
                names.add (child->getTagName());
        EXPECT_EQ (names.joinIntoString (" "), leftOut ? "first last" : "first r last") << levels << " levels";
        EXPECT_EQ (parsed->getChildByName ("last") != nullptr ? parsed->getChildByName ("last")->getIntAttribute ("n") : 0, 3);
        EXPECT_EQ (parse_untrusted_xml (juce::String::fromUTF8 (text.c_str())) == nullptr, leftOut) << "refused without a reading";
    }
}

INSTANTIATE_TEST_SUITE_P (Ways, XmlNesting, ::testing::ValuesIn (ways),
                          [] (const ::testing::TestParamInfo<nesting_t>& info) { return std::string (info.param.name); });

/** What JUCE's reader makes of `text` without a limit, less the children of the document
    element that nest deeper than the limit; null where it makes nothing. */
std::unique_ptr<juce::XmlElement> WithoutDeepChildren (const juce::String& text, int& removed)
{
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    removed = root != nullptr ? RemoveChildrenDeeperThan (*root, max_xml_nesting) : 0;
    return root;
}

std::string ElementNames (const juce::XmlElement& root)
{
    juce::StringArray names;
    for (const auto* child : root.getChildIterator())
        if (! child->isTextElement())
            names.add (child->getTagName());
    return names.joinIntoString (" ").toStdString();
}

// Malformed markup inside an entry nested too deep: the reader reads past exactly what it would
// have read as that entry without a limit, so the entries after it are read as they would be.
TEST (UntrustedXml, AMalformedDeepEntryIsLeftOutAndTheRestReadAsWithoutALimit)
{
    struct case_t
    {
        const char* name;
        const char* inside; ///< in the innermost of 40 levels of the middle entry
        const char* names;  ///< the entries read
    };
    for (const auto& [name, inside, names] : std::initializer_list<case_t> {
             { "a comment before an unquoted attribute value", "<n x=<!---->v>", "first last" },
             { "a close tag in an unknown entity", "x&y</a>;", "first last" },
             { "an open tag in an unknown entity", "x&y<b>;", "first last" },
             // The unreadable tag ends the level it is in: the entry's close tags end the file's.
             { "an unreadable tag, then an unknown entity", "<!x><inner/>&u;", "first" },
             { "a comment as an unknown entity", "x&<!---->y;", "first last" },
             { "an instruction as an unknown entity", "&<?p?>;", "first last" },
             { "an unclosed comment as an unknown entity", "&<!--;", "first last" },
             { "an instruction before text", "<?p?>t", "first last" },
             { "a close tag cut at the end", "</", "first" } })
    {
        const auto endsText = std::string (inside) == "</";
        const auto deep = "<e>" + Repeated ("<a>", 40) + inside + (endsText ? "" : Repeated ("</a>", 40) + "</e>");
        const auto text = juce::String ("<all><first/>" + deep + (endsText ? "" : "<last/></all>"));
        int removed = 0;
        const auto expected = WithoutDeepChildren (text, removed);
        ASSERT_NE (expected, nullptr) << name;
        EXPECT_EQ (removed, 1) << name;

        std::unique_ptr<juce::XmlElement> parsed;
        xml_reading_t reading;
        OnSmallStack ([&] { parsed = parse_untrusted_xml (text, false, &reading); });
        ASSERT_NE (parsed, nullptr) << name;
        EXPECT_EQ (ElementNames (*parsed), names) << name;
        EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << name << ": " << parsed->toString() << " instead of " << expected->toString();
        EXPECT_EQ (reading.children_left_out, 1) << name;
    }
}

// An unknown entity that begins with "<" but makes no element, at the innermost level allowed:
// it nests no deeper than its text, and the text is read.
TEST (UntrustedXml, AnEntityThatMakesNoElementAtTheLimitIsNotTooDeep)
{
    for (const char* inside : { "x&<!---->y;", "&<?p?>;", "&<!--;", "&<!x>;" })
    {
        const auto text = juce::String ("<zelth>" + Repeated ("<a>", max_xml_nesting - 1) + inside + Repeated ("</a>", max_xml_nesting - 1) + "</zelth>");
        int removed = 0;
        const auto expected = WithoutDeepChildren (text, removed);
        const auto parsed = parse_untrusted_xml (text);
        EXPECT_EQ (expected == nullptr, parsed == nullptr) << inside;
        if (parsed != nullptr)
            EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << inside;
        EXPECT_EQ (removed, 0) << inside;
    }
    // One level deeper, the same entity's elements are too deep.
    const auto deeper = juce::String ("<zelth>" + Repeated ("<a>", max_xml_nesting - 1) + "&<b/>;" + Repeated ("</a>", max_xml_nesting - 1) + "</zelth>");
    EXPECT_EQ (parse_untrusted_xml (deeper), nullptr);
}

TEST (UntrustedXml, RefusesTextThatEndsInsideAReference)
{
    for (const char* text : { "<r x=\"&#x", "<r x=\"&#x4", "<r>&#x", "<r>&#x12", "<r x=\"&#1", "<r>&#12", "<r>&#", "<r>&amp" })
        EXPECT_EQ (parse_untrusted_xml (text), nullptr) << text;
}

TEST (UntrustedXml, RefusesADocumentTypeWhoseEntitiesCouldNestWithoutBound)
{
    EXPECT_EQ (parse_untrusted_xml ("<!DOCTYPE r [<!ENTITY e \"<a>&e;</a>\">]><r>&e;</r>"), nullptr);
    EXPECT_EQ (parse_untrusted_xml ("<?xml version=\"1.0\"?>\n<!DOCTYPE r><r/>"), nullptr);
}

TEST (UntrustedXml, ManyElementsSideBySideAreNotDeep)
{
    const auto text = "<zelth>" + Repeated ("<PARAM id=\"chorus.mix\" value=\"1\"/><x><y></y></x>", 50000) + "</zelth>";
    const auto parsed = parse_untrusted_xml (juce::String (text));
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumChildElements(), 100000);
}

TEST (UntrustedXml, DeepTextIsRefusedOnAFewKilobytesOfStack)
{
    for (const auto levels : { 10000, 100000 })
    {
        // Closed, unclosed, and as the parser reads an entity.
        for (const auto& text : { Repeated ("<a>", levels) + Repeated ("</a>", levels), Repeated ("<a>", levels),
                                  "<r>&" + Repeated ("<a>", levels) + ";</r>", "<r><k/>&" + Repeated ("<a>", levels) + Repeated ("</a>", levels) + ";</r>" })
        {
            std::unique_ptr<juce::XmlElement> parsed { new juce::XmlElement ("unread") };
            xml_reading_t reading;
            OnSmallStack ([&] { parsed = parse_untrusted_xml (juce::String (text), false, &reading); });
            EXPECT_TRUE (parsed == nullptr || XmlTreeDepth (*parsed) <= max_xml_nesting) << levels;
            if (parsed != nullptr)
                EXPECT_EQ (reading.children_left_out, 1) << levels;
            EXPECT_EQ (parse_untrusted_xml (juce::String (text)), nullptr) << levels;
        }
    }
}

// A processing instruction followed by text: the reader once went back to the instruction for
// ever. Anywhere in a text, it is passed over and the text after it read.
TEST (UntrustedXml, TextAfterAProcessingInstructionIsRead)
{
    struct case_t
    {
        const char* text;
        const char* allSubText;
    };
    for (const auto& [text, allSubText] : std::initializer_list<case_t> {
             { "<presets><?x?>t</presets>", "t" },
             { "<presets><zelth id=\"a\"/><?editor note?>\n  a line of text\n<zelth id=\"b\"/></presets>", "\n  a line of text\n" },
             { "<?xml version=\"1.0\"?><updates><?x?>t<version id=\"0.9.90\"/></updates>", "t" },
             { "<r>before<?x?>after<!-- c --><?y?>end</r>", "beforeafterend" },
             { "<r><a>x<?p?></a><?q?>y</r>", "xy" },
             // Where an element follows, the text ends at the instruction, as it always did.
             { "<r>t<?p?>\t<b/></r>", "t" },
             { "<r> <?p?> <?q?> t<?r?>\n<!-- c --> <b/></r>", "   t" },
             { "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<r><?x?> </r>", "" } })
    {
        std::unique_ptr<juce::XmlElement> parsed;
        OnSmallStack ([&] { parsed = parse_untrusted_xml (text); });
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_EQ (parsed->getAllSubText(), allSubText) << text;
    }
    // An instruction that never ends is an error, not a wait.
    EXPECT_EQ (parse_untrusted_xml ("<r>t<?x </r>"), nullptr);
}

// An attribute repeated in one element reads as its first value everywhere: in the element, and
// in a value tree made of it, which would otherwise hold both and save the last.
TEST (UntrustedXml, ARepeatedAttributeKeepsItsFirstValueOnly)
{
    const auto parsed = parse_untrusted_xml ("<zelth a=\"1\" b=\"2\" a=\"3\"><PARAM id=\"x\" value=\"4\" value=\"5\"/></zelth>");
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumAttributes(), 2);
    EXPECT_EQ (parsed->getStringAttribute ("a"), "1");
    const auto tree = juce::ValueTree::fromXml (*parsed);
    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<zelth a=\"1\" b=\"2\"><PARAM id=\"x\" value=\"4\"/></zelth>");
}
} // namespace
