/*
 * Covers load_presets and PresetCatalogue. The file's root children become presets, in file order,
 * after a built-in "default"; each child's "id" attribute becomes its title and is removed from
 * the stored XML text. A file that cannot be read or parsed, or that carries a document type
 * declaration, leaves only "default". The catalogue then splits the titles into categories and
 * names and returns each entry's XML by index, with empty text outside its range.
 */
#include "processor/state/PresetCatalogue.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// The fixed text that every catalogue holds at index 0, whatever the file says.
const std::string default_xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zelth/>";

juce::File write_file (const TempFolder& folder, const juce::String& text, const char* name = "zelth.presets")
{
    auto file = folder.Get().getChildFile (name);
    // Written as 8-bit text with no byte-order mark and with bare line feeds, so the parser sees
    // exactly these bytes.
    EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
    return file;
}

// Passes only for the lone built-in entry with its fixed text.
void expect_only_default (const std::vector<preset_t>& presets)
{
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].id, "default");
    EXPECT_EQ (presets[0].xml, default_xml);
}

// The root's name and attributes are ignored, a child without an "id" gets an empty title, and a
// child with another tag still counts as an entry.
TEST (PresetLoading, ChildrenFollowDefaultInFileOrderWithoutTheirIds)
{
    TempFolder folder;
    const auto file = write_file (folder,
                                  "<?xml version=\"1.0\"?>\n<anything version=\"7\">\n"
                                  "  <zelth id=\"[bass] Deep Sub\"><PARAM id=\"chorus.mix\" value=\"40.0\"/></zelth>\n"
                                  "  <zelth><PARAM id=\"reverb.mix\" value=\"10.0\"/></zelth>\n"
                                  "  <other id=\"[synth] Not a state\" colour=\"red\"/>\n"
                                  "</anything>\n");

    const auto presets = load_presets (file);

    ASSERT_EQ (presets.size(), 4u);
    EXPECT_EQ (presets[0].id, "default");
    EXPECT_EQ (presets[0].xml, default_xml);
    EXPECT_EQ (presets[1].id, "[bass] Deep Sub");
    EXPECT_EQ (presets[2].id, "");
    EXPECT_EQ (presets[3].id, "[synth] Not a state");

    // JUCE's default text format: declaration, CR LF line ends; the title is gone but
    // the children's own "id" attributes stay.
    EXPECT_EQ (presets[1].xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<zelth>\r\n"
                               "  <PARAM id=\"chorus.mix\" value=\"40.0\"/>\r\n</zelth>\r\n");
    EXPECT_EQ (presets[3].xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<other colour=\"red\"/>\r\n");
    // The title text must not appear in any stored XML.
    for (size_t i = 1; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].xml.find ("[bass]"), std::string::npos);
}

TEST (PresetLoading, NoUsableFileGivesOnlyDefault)
{
    TempFolder folder;
    // A folder with the preset extension, so the "a folder" case names a path that exists but is
    // not a file.
    folder.Get().getChildFile ("a folder.presets").createDirectory();

    const std::vector<std::pair<const char*, juce::File>> cases {
        { "empty path", juce::File() },
        { "missing", folder.Get().getChildFile ("missing.presets") },
        { "a folder", folder.Get().getChildFile ("a folder.presets") },
        { "empty file", write_file (folder, "", "empty.presets") },
        { "not XML", write_file (folder, "presets: none", "text.presets") },
        { "unclosed root", write_file (folder, "<presets><zelth id=\"[bass] A\"/>", "unclosed.presets") },
        { "unterminated attribute", write_file (folder, "<presets><zelth id=\"[bass] A/></presets>", "quote.presets") },
    };
    for (const auto& [what, file] : cases)
    {
        SCOPED_TRACE (what);
        expect_only_default (load_presets (file));
    }
}

TEST (PresetLoading, RootWithoutChildrenGivesOnlyDefault)
{
    TempFolder folder;
    expect_only_default (load_presets (write_file (folder, "<presets/>")));
}

// A document type declaration can name other files as entities; JUCE's parser opens
// them relative to the document when it reads from a file. The secret must never
// reach a preset, and the built-in entry must still be there.
TEST (PresetLoading, DocumentTypeDeclarationsAreRefused)
{
    TempFolder folder;
    write_file (folder, "<!ENTITY secret \"SECRET-CONTENT\">", "secret.dtd");
    const juce::String external = "<?xml version=\"1.0\"?>\n<!DOCTYPE presets SYSTEM \"secret.dtd\">\n"
                                  "<presets><zelth id=\"[bass] &secret;\"><PARAM id=\"chorus.mix\" value=\"1\"/></zelth></presets>";
    const juce::String entityFile = "<?xml version=\"1.0\"?>\n<!DOCTYPE presets [ <!ENTITY % ext SYSTEM \"secret.dtd\"> %ext; ]>\n"
                                    "<presets><zelth id=\"[bass] A\"/></presets>";
    const juce::String internal = "<?xml version=\"1.0\"?>\n<!DOCTYPE presets [ <!ENTITY name \"Expanded\"> ]>\n"
                                  "<presets><zelth id=\"[bass] &name;\"/></presets>";

    // Shows the danger: parsed from the file itself, JUCE does read the other file.
    const auto viaFile = juce::XmlDocument (write_file (folder, external, "probe.presets")).getDocumentElement();
    ASSERT_NE (viaFile, nullptr);
    ASSERT_TRUE (viaFile->toString().contains ("SECRET-CONTENT"));

    // The whole file is refused, not only the entity: even the internal entity, which needs no
    // other file, leaves only "default".
    for (const auto& text : { external, entityFile, internal })
    {
        SCOPED_TRACE (text.toStdString());
        const auto presets = load_presets (write_file (folder, text));
        expect_only_default (presets);
    }
}

TEST (PresetLoading, TextBetweenChildrenIsNotAPreset)
{
    TempFolder folder;
    // Text around and between the elements is skipped; only the element becomes an entry.
    const auto presets = load_presets (write_file (folder, "<presets>stray text<zelth id=\"[bass] A\"/>more</presets>"));
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[1].id, "[bass] A");
}

TEST (PresetLoading, UntrustedTextParserAcceptsPlainDocumentsOnly)
{
    // Declarations and comments pass; a document type in either letter case, empty text and an
    // unclosed root all give null.
    EXPECT_NE (parse_untrusted_xml ("<?xml version=\"1.0\"?> <zelth/>"), nullptr);
    EXPECT_NE (parse_untrusted_xml ("<zelth><!-- note --><PARAM/></zelth>"), nullptr);
    EXPECT_EQ (parse_untrusted_xml ("<!doctype zelth><zelth/>"), nullptr);
    EXPECT_EQ (parse_untrusted_xml ("<?xml version=\"1.0\"?><!DOCTYPE zelth [<!ENTITY a \"x&a;\">]><zelth a=\"&a;\"/>"), nullptr);
    EXPECT_EQ (parse_untrusted_xml (""), nullptr);
    EXPECT_EQ (parse_untrusted_xml ("<zelth>"), nullptr);
}

TEST (PresetCatalogue, BuildsTitlesIntoCategoriesAndNames)
{
    TempFolder folder;
    const quillarbor::PresetCatalogue catalogue (write_file (folder,
                                                             "<presets><zelth id=\"[bass] Deep Sub\"/>"
                                                             "<zelth id=\"Plain\"/></presets>"));
    EXPECT_EQ (catalogue.current, 0);
    ASSERT_EQ (catalogue.Count(), 3);
    // Only titles shaped "[category] name" get a category; "default" and "Plain" have an empty
    // category, and their names are their whole titles.
    EXPECT_EQ (catalogue.categories, (std::vector<std::string> { "", "bass", "" }));
    EXPECT_EQ (catalogue.names, (std::vector<std::string> { "default", "Deep Sub", "Plain" }));
    EXPECT_EQ (catalogue.GetXml (0), default_xml);
    // Entry 1's stored text holds the empty root with its title removed.
    EXPECT_NE (catalogue.GetXml (1).find ("<zelth/>"), std::string::npos);
}

TEST (PresetCatalogue, GetXmlOutsideTheCatalogueIsEmpty)
{
    const quillarbor::PresetCatalogue catalogue { juce::File() };
    ASSERT_EQ (catalogue.Count(), 1);
    // Negative indexes, one past the end and both int extremes all give empty text.
    for (int index : { -1, 1, 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (catalogue.GetXml (index), "") << index;
}
} // namespace
