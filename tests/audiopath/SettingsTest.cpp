/*
 * Tests the settings store. Constructing `settings_t` reads nine keys from an XML file in the
 * user's data folder, keeps each value within its range on load while the file keeps what it
 * holds, and adds any missing keys with their defaults in a single write. The setters write a
 * single key without any range check. `read_settings_file` and `write_settings_file` are held to
 * byte-for-byte and key-for-key agreement with `juce::PropertiesFile` across generated key sets,
 * hand-edited files, encodings, nesting depth and character references. Further tests check that
 * each load rereads the file, that a load of an unchanged file only looks at it, that a load which
 * may not write leaves the file alone, and that settings fall back to a folder under the home
 * folder.
 */
#include "AllocationCounter.h"
#include "FileWrites.h"
#include "LogCapture.h"
#include "SystemCallCounter.h"
#include "TempFolder.h"

#include "processor/Errors.h"
#include "processor/state/Settings.h"
#include "processor/state/SettingsFile.h"
#include "processor/state/SettingsFileFormat.h"
#include "processor/state/UntrustedXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using KeyValues = std::vector<std::pair<std::string, std::string>>;

juce::File SettingsFile (const TempUserFolder& user)
{
    // The file the settings are expected to live in. Each `TempUserFolder` gives a test its own
    // copy.
    return user.DataFolder().getChildFile ("zelth.xml");
}

/** The "VALUE" elements of a settings file, in file order. */
KeyValues ReadKeys (const juce::File& file)
{
    // Empty when the file is missing or does not parse, because `parseXML` then returns null.
    KeyValues keys;
    auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return keys;
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    // Only direct children named VALUE count. Duplicates are kept in file order, and a missing
    // attribute reads as an empty string.
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        keys.emplace_back (value->getStringAttribute ("name").toStdString(), value->getStringAttribute ("val").toStdString());
    return keys;
}

// Writes the pairs exactly as given, repeats included, so a test can set up a file the plug-in did
// not write.
void WriteKeys (const juce::File& file, const KeyValues& keys)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [name, val] : keys)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        e->setAttribute ("val", val);
    }
    // The data folder may not exist yet in a fresh `TempUserFolder`, so it is made before the
    // write.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (file));
}

KeyValues InOrder (const settings_keys_t& keys)
{
    KeyValues inOrder;
    // `settings_keys_t::InOrder` yields name and value pairs in the store's own order; turning
    // them into `std::string` pairs makes them comparable with what JUCE reads.
    for (const auto& [name, value] : keys.InOrder())
        inOrder.emplace_back (name.toStdString(), value.toStdString());
    return inOrder;
}

KeyValues InOrder (const juce::StringPairArray& keys)
{
    KeyValues inOrder;
    // `getAllKeys` and `getAllValues` are parallel arrays, so index i pairs a key with its value.
    for (int i = 0; i < keys.size(); ++i)
        inOrder.emplace_back (keys.getAllKeys()[i].toStdString(), keys.getAllValues()[i].toStdString());
    return inOrder;
}

/** The text of a settings file with these keys, as JUCE writes it. */
std::string FileText (const KeyValues& keys)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [name, val] : keys)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        e->setAttribute ("val", val);
    }
    // Unlike `WriteKeys`, this returns the text, and repeated names stay repeated elements. That
    // is how the tests build hand-edited files with duplicate keys.
    return root.toString().toStdString();
}

/** `count` keys the plug-in does not know, each with a value of its own. */
KeyValues UnknownKeys (int count)
{
    KeyValues keys;
    // For a count of 3: `hand.edited.0`=0, `hand.edited.1`=7, `hand.edited.2`=14. No name matches
    // one of the nine keys.
    for (int i = 0; i < count; ++i)
        keys.emplace_back ("hand.edited." + std::to_string (i), std::to_string (i * 7));
    return keys;
}

std::string ValueOf (const KeyValues& keys, const std::string& name)
{
    for (const auto& [k, v] : keys)
        if (k == name)
            return v;
    // The first match wins. "<absent>" keeps a missing key apart from a key whose value is empty.
    return "<absent>";
}
} // namespace

TEST (Settings, FirstRunWritesTheNineKeysWithDefaultsInReadingOrder)
{
    TempUserFolder user;
    quillarbor::Errors errors;
    // Constructing `settings_t` on an empty user folder both loads the settings and writes the
    // file.
    const settings_t settings (&errors);

    // The nine keys appear in the order the settings are read, each with its default.
    EXPECT_EQ (ReadKeys (SettingsFile (user)), (KeyValues {
        { "quality", "0" }, { "scaling", "0" }, { "gfx_renderer", "0" }, { "last_version_run", "0" },
        { "render_hq", "0" }, { "gfx_reduce", "0" }, { "gfx_60fps", "1" }, { "automute", "1" }, { "update_check", "1" } }));

    EXPECT_EQ (settings.quality, 0);
    EXPECT_EQ (settings.scaling, 0);
    EXPECT_EQ (settings.gfx_renderer, 0);
    EXPECT_EQ (settings.last_version_run, 0);
    EXPECT_FALSE (settings.render_hq);
    EXPECT_FALSE (settings.gfx_reduce);
    EXPECT_TRUE (settings.gfx_60fps);
    EXPECT_TRUE (settings.automute);
    EXPECT_TRUE (settings.update_check);
    // The settings keep the error slot they were given and report nothing on a first run.
    EXPECT_EQ (settings.errors, &errors);
    EXPECT_EQ (errors.Get(), 0);
}

// A load adds the keys the file lacks in one write (none when it lacks none), and the file is
// then what juce::PropertiesFile saves after setting the same keys: the keys the plug-in does
// not know keep their places and values, a repeated key its first place and last value.
TEST (Settings, ALoadAddsTheMissingKeysInOneWriteAsJucesPropertiesFileWould)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> text; ///< none: no file
        // How many times the file is expected to be written during the load: 1 when any of the
        // nine keys is missing, 0 when none is.
        int writes;
    };
    // The nine keys with their defaults, in reading order: as a load adds them.
    const KeyValues defaults { { "quality", "0" }, { "scaling", "0" }, { "gfx_renderer", "0" }, { "last_version_run", "0" }, { "render_hq", "0" },
                               { "gfx_reduce", "0" }, { "gfx_60fps", "1" }, { "automute", "1" }, { "update_check", "1" } };
    const auto unknown = UnknownKeys (2000);
    // The first 1000 unknown keys, so `hand.edited.10` and `hand.edited.500` are already present.
    KeyValues mixed (unknown.begin(), unknown.begin() + 1000);
    // Inserted at index 10, this `quality` and a second `hand.edited.500` come before the existing
    // `hand.edited.500`, now at index 503. The repeat's place therefore becomes its first place.
    mixed.insert (mixed.begin() + 10, { { "quality", "1" }, { "hand.edited.500", "first" }, { "automute", "0" } });
    // The appended repeats carry the last values: `hand.edited.500` ends as "last", `quality` as
    // "2" and `hand.edited.10` as empty. Seven of the nine keys are still missing.
    mixed.insert (mixed.end(), { { "hand.edited.500", "last" }, { "quality", "2" }, { "hand.edited.10", "" } });
    KeyValues complete = unknown;
    // Each key goes in at index 1000, so later inserts push earlier ones back and the nine end up
    // in reverse order. Their value is "1", not the default, and nothing needs adding.
    for (const auto& known : defaults)
        complete.insert (complete.begin() + 1000, { known.first, "1" });
    const std::vector<Case> cases {
        { "no file", std::nullopt, 1 },
        { "a damaged file", "<PROPERTIES><VALUE name=\"quality\" val=\"2\"", 1 },
        { "unknown keys only", FileText (unknown), 1 },
        { "unknown keys, some repeated, among some of the nine", FileText (mixed), 1 },
        { "the nine keys among unknown ones", FileText (complete), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempUserFolder user;
        TempFolder folder;
        const auto file = SettingsFile (user);
        const auto reference = folder.Get().getChildFile ("reference.xml");
        ASSERT_TRUE (user.DataFolder().createDirectory());
        // Both files start from the same text: the plug-in's file and the reference that JUCE is
        // about to complete.
        if (c.text)
            ASSERT_TRUE (file.replaceWithText (*c.text) && reference.replaceWithText (*c.text));
        {
            // The reference sets only the absent keys, in reading order, and is saved and closed
            // at the end of this block, before the plug-in's load.
            juce::PropertiesFile theirs (reference, settings_file_t::MakeOptions (folder.Get()));
            for (const auto& [key, value] : defaults)
                if (! theirs.containsKey (juce::String (key)))
                    theirs.setValue (juce::String (key), juce::String (value));
            ASSERT_TRUE (theirs.saveIfNeeded());
        }

        // The count is taken from here, so only writes made by the load below are compared with
        // the case's count.
        FileWrites writes (file);
        const settings_t settings (nullptr);
        EXPECT_EQ (writes.Take(), c.writes);
        // The plug-in's file must match JUCE's byte for byte.
        EXPECT_EQ (file.loadFileAsString(), reference.loadFileAsString());
    }
}

TEST (Settings, AcceptedRangesApplyOnLoadWhileTheFileKeepsItsValues)
{
    struct Case
    {
        const char* key;
        const char* stored;
        // Reads one field as an int; bool fields are cast so that a single table can hold them
        // all.
        std::function<int (const settings_t&)> field;
        int expected;
    };
    const auto quality = [] (const settings_t& s) { return s.quality; };
    const auto scaling = [] (const settings_t& s) { return s.scaling; };
    const auto renderer = [] (const settings_t& s) { return s.gfx_renderer; };
    const auto lastRun = [] (const settings_t& s) { return s.last_version_run; };
    const auto renderHq = [] (const settings_t& s) { return int (s.render_hq); };
    const auto automute = [] (const settings_t& s) { return int (s.automute); };
    const auto fps = [] (const settings_t& s) { return int (s.gfx_60fps); };
    // Worked cases. Quality "5", "-1" and "abc" read as 0. Scaling "4" and `gfx_renderer` "3" fall
    // back to 0. `render_hq` "2" and `automute` "-3" read as true. `last_version_run` takes "-7"
    // as it stands.
    const std::vector<Case> cases {
        { "quality", "5", quality, 0 },   { "quality", "-1", quality, 0 },  { "quality", "1", quality, 1 },
        { "quality", "2", quality, 2 },   { "quality", "abc", quality, 0 }, { "scaling", "3", scaling, 3 },
        { "scaling", "4", scaling, 0 },   { "gfx_renderer", "2", renderer, 2 }, { "gfx_renderer", "3", renderer, 0 },
        { "render_hq", "2", renderHq, 1 }, { "render_hq", "0", renderHq, 0 }, { "last_version_run", "-7", lastRun, -7 },
        { "automute", "0", automute, 0 }, { "automute", "-3", automute, 1 }, { "gfx_60fps", "0", fps, 0 },
    };
    for (const auto& c : cases)
    {
        TempUserFolder user;
        // The file holds only the key under test, so the load adds the other eight but must leave
        // this one's stored text in place.
        WriteKeys (SettingsFile (user), { { c.key, c.stored } });
        const settings_t settings (nullptr);
        EXPECT_EQ (c.field (settings), c.expected) << c.key << " = " << c.stored;
        EXPECT_EQ (ValueOf (ReadKeys (SettingsFile (user)), c.key), c.stored) << c.key << " must stay in the file";
    }
}

TEST (Settings, EachSetterWritesItsKeyWithoutRangeCheck)
{
    // Each setter takes the error slot by const reference and an int value.
    const std::vector<std::pair<void (*) (quillarbor::Errors* const&, int), std::string>> setters {
        { settings_set_quality, "quality" },           { settings_set_render_hq, "render_hq" },
        { settings_set_scaling, "scaling" },           { settings_set_gfx_renderer, "gfx_renderer" },
        { settings_set_gfx_reduce, "gfx_reduce" },     { settings_set_automute, "automute" },
        { settings_set_update_check, "update_check" },
    };
    for (const auto& [setter, key] : setters)
    {
        TempUserFolder user;
        quillarbor::Errors errors;
        // 7 is out of range for several of these keys, yet each is written as "7" and raises no
        // error.
        setter (&errors, 7);
        EXPECT_EQ (ValueOf (ReadKeys (SettingsFile (user)), key), "7") << key;
        EXPECT_EQ (errors.Get(), 0);
    }
}

TEST (Settings, QualityOutOfRangeIsWrittenAndReadBackAsZero)
{
    TempUserFolder user;
    // Written as "7" but read back as 0. Each `settings_t (nullptr)` loads the file anew, so the
    // later 2 is seen.
    settings_set_quality (nullptr, 7);
    EXPECT_EQ (ValueOf (ReadKeys (SettingsFile (user)), "quality"), "7");
    EXPECT_EQ (settings_t (nullptr).quality, 0);
    settings_set_quality (nullptr, 2);
    EXPECT_EQ (settings_t (nullptr).quality, 2);
}

TEST (Settings, WritingTheValueAlreadyHeldLeavesTheFileAlone)
{
    TempUserFolder user;
    const settings_t first (nullptr);
    const auto file = SettingsFile (user);
    // A marker that any rewrite by JUCE would drop.
    const auto marked = file.loadFileAsString().replace ("<PROPERTIES>", "<PROPERTIES><!--marker-->");
    ASSERT_TRUE (file.replaceWithText (marked));

    settings_file_t handle (nullptr);
    // `automute` already holds 1 after the first load, so `SetInt` succeeds without touching the
    // file.
    EXPECT_TRUE (handle.SetInt ("automute", 1));
    EXPECT_TRUE (file.loadFileAsString().contains ("marker"));

    // A different value makes a rewrite, which drops the comment.
    EXPECT_TRUE (handle.SetInt ("automute", 0));
    EXPECT_FALSE (file.loadFileAsString().contains ("marker"));
}

TEST (Settings, MalformedFileReadsAsDefaultsAndIsReplaced)
{
    TempUserFolder user;
    user.DataFolder().createDirectory();
    // The closing of the tag is cut off, so the file does not parse.
    ASSERT_TRUE (SettingsFile (user).replaceWithText ("<PROPERTIES><VALUE name=\"quality\" val=\"2\""));
    const settings_t settings (nullptr);
    // The quality 2 inside the broken text is not taken; all nine keys come out as defaults and
    // are written back.
    EXPECT_EQ (settings.quality, 0);
    EXPECT_TRUE (settings.automute);
    EXPECT_EQ (ReadKeys (SettingsFile (user)).size(), 9u);
}

TEST (Settings, DeeplyNestedFileIsHandledAsAMalformedOne)
{
    for (const int levels : { max_xml_nesting, max_xml_nesting + 1, 100000 })
    {
        TempUserFolder user;
        user.DataFolder().createDirectory();
        std::string nested;
        // PROPERTIES adds one level, so each file is `levels` deep. For `max_xml_nesting` + 1 the
        // file is one level over the limit.
        for (int i = 1; i < levels; ++i)
            nested += "<x>";
        for (int i = 1; i < levels; ++i)
            nested += "</x>";
        ASSERT_TRUE (SettingsFile (user).replaceWithText ("<PROPERTIES><VALUE name=\"quality\" val=\"2\"/>" + nested + "</PROPERTIES>"));
        const settings_t settings (nullptr);
        // A refused file counts as malformed: it is read as defaults and rewritten, so the file
        // ends with quality "0". An accepted file keeps "2", and seven keys are added to make
        // nine.
        const bool refused = levels > max_xml_nesting;
        EXPECT_EQ (settings.quality, refused ? 0 : 2) << levels << " levels";
        EXPECT_EQ (ReadKeys (SettingsFile (user)).size(), 9u) << levels << " levels";
        EXPECT_EQ (ValueOf (ReadKeys (SettingsFile (user)), "quality"), refused ? "0" : "2") << levels << " levels";
    }
}

// The file is read and written without juce::PropertiesFile, in its format: the same bytes,
// and the same keys read, in the same order.
TEST (Settings, TheFileIsReadAndWrittenAsJucesPropertiesFileDoes)
{
    // Names and values that need escaping, and a value that looks like markup, besides the quality
    // and scaling keys.
    const KeyValues fewOfEachKind { { "quality", "2" }, { "scaling", "-1" }, { "name with space", "a<b>&\"c\"" }, { "xml", "<a b=\"1\"><c/>text</a>" } };
    auto many = UnknownKeys (3000);
    many.insert (many.begin() + 1500, fewOfEachKind.begin(), fewOfEachKind.end());
    auto repeated = fewOfEachKind;
    // Keys set a second time, including one set to an empty value, to test first place against
    // last value.
    repeated.insert (repeated.end(), { { "later", "1" }, { "quality", "0" }, { "xml", "plain" }, { "later", "2" }, { "name with space", "" } });
    const std::vector<std::pair<const char*, KeyValues>> cases {
        { "a few keys of each kind", fewOfEachKind },
        { "3,000 keys", many },
        { "keys set again", repeated },
    };
    for (const auto& [name, sets] : cases)
    {
        SCOPED_TRACE (name);
        TempFolder folder;
        const auto theirs = folder.Get().getChildFile ("theirs.xml");
        const auto ours = folder.Get().getChildFile ("ours.xml");
        {
            // The reference file is built by setting each pair in order through
            // `juce::PropertiesFile`, then saved.
            juce::PropertiesFile file (theirs, settings_file_t::MakeOptions (folder.Get()));
            for (const auto& [key, value] : sets)
                file.setValue (juce::String (key), juce::String (value));
            ASSERT_TRUE (file.save());
        }
        settings_keys_t keys;
        // The same sequence of `Set` calls on the plug-in's key store must give the same bytes
        // when written.
        for (const auto& [key, value] : sets)
            keys.Set (juce::String (key), juce::String (value));
        ASSERT_TRUE (write_settings_file (ours, keys));
        EXPECT_EQ (ours.loadFileAsString(), theirs.loadFileAsString());

        // Read back, then written again: the same bytes once more.
        settings_keys_t read;
        // Reading JUCE's file must give the keys in the same order as JUCE's own
        // `getAllProperties`.
        ASSERT_TRUE (read_settings_file (theirs, read));
        EXPECT_EQ (InOrder (read), InOrder (juce::PropertiesFile (theirs, settings_file_t::MakeOptions (folder.Get())).getAllProperties()));
        ASSERT_TRUE (write_settings_file (ours, read));
        EXPECT_EQ (ours.loadFileAsString(), theirs.loadFileAsString());

        // A file that holds each setting as it came, repeated keys repeated (as a hand edit may
        // leave it), reads as the keys set in that order, as JUCE reads it.
        const auto edited = folder.Get().getChildFile ("edited.xml");
        // `FileText` keeps every repeat as its own element. Reading must fold them as a run of
        // `Set` calls would.
        ASSERT_TRUE (edited.replaceWithText (FileText (sets)));
        settings_keys_t readEdited;
        ASSERT_TRUE (read_settings_file (edited, readEdited));
        EXPECT_EQ (InOrder (readEdited), InOrder (keys));
        EXPECT_EQ (InOrder (readEdited), InOrder (juce::PropertiesFile (edited, settings_file_t::MakeOptions (folder.Get())).getAllProperties()));
    }
}

namespace
{
/** A settings file as bytes: what JUCE wrote, or an editor saved after a user's change. */
struct hand_file_t
{
    const char* name;
    std::string bytes;
};

// Makes gtest print a case by its name rather than its raw bytes.
void PrintTo (const hand_file_t& file, std::ostream* os) { *os << file.name; }

// A file with three keys, one of them a value made of escaped entities, as JUCE writes one.
const std::string juce_written = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"quality\" val=\"2\"/>\n  <VALUE name=\"update_check\" val=\"0\"/>\n"
                                 "  <VALUE name=\"note\" val=\"a&lt;b&gt; &amp; &quot;c&quot;\"/>\n</PROPERTIES>\n";

/** UTF-16 with its byte-order mark, as editors save it. */
std::string Utf16 (const std::string& ascii, bool bigEndian)
{
    // Each character becomes a two-byte unit with a zero high byte, which is correct UTF-16 only
    // for ASCII text, as every input here is. `bigEndian` chooses the mark and the byte order.
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const char c : ascii)
        bytes += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };
    return bytes;
}

std::string Replaced (std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` does not
    // loop. For example, "a\nb" with "\n" replaced by "\r\n" is searched again from index 3 and
    // stops.
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

// Every file here must read quality as "2" (checked in the test). In `RepeatedKeys` quality is set
// to 1 and then 2, and "Quality" stays a separate key. The OTHER element with quality 9 must be
// ignored.
const hand_file_t hand_files[] {
    { "AsJuceWroteIt", juce_written },
    { "Utf8ByteOrderMark", "\xef\xbb\xbf" + juce_written },
    { "Utf16LittleEndian", Utf16 (juce_written, false) },
    { "Utf16BigEndian", Utf16 (juce_written, true) },
    { "WindowsLineEnds", Replaced (juce_written, "\n", "\r\n") },
    { "AttributesInOtherOrder", Replaced (juce_written, "name=\"quality\" val=\"2\"", "val=\"2\" name=\"quality\"") },
    { "EmptyValues", Replaced (juce_written, "val=\"0\"", "val=\"\"") },
    { "SingleQuotesAndSpaces", Replaced (juce_written, "<VALUE name=\"quality\" val=\"2\"/>", "<VALUE  name = 'quality'\tval='2' />") },
    { "NoDeclaration", juce_written.substr (juce_written.find ("<PROPERTIES>")) },
    { "StylesheetInstructionAndComments",
      Replaced (juce_written, "<PROPERTIES>", "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<!-- mine -->\n<PROPERTIES><!-- q -->") },
    { "ReferencesInValues", Replaced (juce_written, "val=\"2\"", "val=\"&#50;\"") },
    { "ValueAsAChildElement", Replaced (juce_written, "<VALUE name=\"note\" val=\"a&lt;b&gt; &amp; &quot;c&quot;\"/>", "<VALUE name=\"note\"><a b=\"1\"><c/>text</a></VALUE>") },
    // Written on one line to be kept, an element after text with a child of its own once
    // dereferenced a null pointer.
    { "ValueAsElementsAfterText", Replaced (juce_written, "<VALUE name=\"note\" val=\"a&lt;b&gt; &amp; &quot;c&quot;\"/>", "<VALUE name=\"note\"><x>t<y a=\"1\"><z/></y>u<v><w/></v></x></VALUE>") },
    { "UnknownKeysAndElements", Replaced (juce_written, "</PROPERTIES>", "<VALUE name=\"later\" val=\"x\"/><OTHER name=\"quality\" val=\"9\"/><VALUE val=\"no name\"/></PROPERTIES>") },
    { "TagsInOtherCase", Replaced (Replaced (juce_written, "PROPERTIES", "properties"), "<VALUE name=\"quality\"", "<value name=\"quality\"") },
    { "RepeatedKeys", Replaced (Replaced (juce_written, "val=\"2\"", "val=\"1\""), "</PROPERTIES>",
                                "<VALUE name=\"note\" val=\"again\"/><VALUE name=\"quality\" val=\"2\"/><VALUE name=\"Quality\" val=\"3\"/></PROPERTIES>") },
};

class HandEditedSettingsFile : public ::testing::TestWithParam<hand_file_t>
{
};

// Whatever juce::PropertiesFile read from the settings file before, the plug-in reads the same.
TEST_P (HandEditedSettingsFile, ReadsAsJucesPropertiesFileReadsIt)
{
    TempFolder folder;
    const auto file = folder.Get().getChildFile ("zelth.xml");
    // Raw bytes are written, so byte-order marks and UTF-16 reach the reader unchanged.
    ASSERT_TRUE (file.replaceWithData (GetParam().bytes.data(), GetParam().bytes.size()));

    settings_keys_t ours;
    ASSERT_TRUE (read_settings_file (file, ours));
    juce::PropertiesFile theirs (file, settings_file_t::MakeOptions (folder.Get()));
    EXPECT_EQ (InOrder (ours), InOrder (theirs.getAllProperties()));
    EXPECT_EQ (ValueOf (InOrder (ours), "quality"), "2");
    // At least `quality`, `update_check` and `note` must come through.
    EXPECT_GE (ours.InOrder().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P (Files, HandEditedSettingsFile, ::testing::ValuesIn (hand_files),
                          [] (const ::testing::TestParamInfo<hand_file_t>& info) { return std::string (info.param.name); });

// An editor that saves a byte-order mark (or UTF-16) costs the user nothing: every setting
// holds, and the file is left as the user saved it.
TEST (Settings, AFileSavedWithAByteOrderMarkKeepsEverySetting)
{
    for (const auto& [name, encode] : std::initializer_list<std::pair<const char*, std::function<std::string (const std::string&)>>> {
             { "UTF-8 mark", [] (const std::string& t) { return "\xef\xbb\xbf" + t; } },
             { "UTF-16", [] (const std::string& t) { return Utf16 (t, false); } } })
    {
        TempUserFolder user;
        user.DataFolder().createDirectory();
        {
            // The block closes this instance, so the file holds the nine keys in the plug-in's own
            // layout before it is edited.
            const settings_t first (nullptr); // the nine keys, written as the plug-in writes them
        }
        auto text = SettingsFile (user).loadFileAsString().toStdString();
        // The edit depends on the exact attribute text the plug-in writes, turning quality to 2
        // and `update_check` to 0.
        text = Replaced (Replaced (text, "name=\"quality\" val=\"0\"", "name=\"quality\" val=\"2\""),
                         "name=\"update_check\" val=\"1\"", "name=\"update_check\" val=\"0\"");
        const auto saved = encode (text);
        ASSERT_TRUE (SettingsFile (user).replaceWithData (saved.data(), saved.size()));

        const settings_t settings (nullptr);
        EXPECT_EQ (settings.quality, 2) << name;
        EXPECT_FALSE (settings.update_check) << name;
        juce::MemoryBlock after;
        ASSERT_TRUE (SettingsFile (user).loadFileAsData (after));
        // All nine keys are present, so the load must not write, even though the encoding differs
        // from what the plug-in writes.
        EXPECT_EQ (after, juce::MemoryBlock (saved.data(), saved.size())) << name << ": the file was written anew";
    }
}
} // namespace

TEST (Settings, EveryLoadReadsTheFileAfresh)
{
    TempUserFolder user;
    settings_t settings (nullptr);
    settings_set_automute (nullptr, 0);
    // The setter changes only the file; the fields keep what was last loaded until `Load` runs.
    EXPECT_TRUE (settings.automute);
    settings.Load();
    EXPECT_FALSE (settings.automute);
}

TEST (Settings, ALoadOfTheFileAsLastReadOnlyLooksAtIt)
{
    TempUserFolder user;
    settings_t settings (nullptr);
    settings_set_quality (nullptr, 2);
    settings.Load();
    ASSERT_EQ (settings.quality, 2);

    ScopedAllocationCount allocations;
    system_call_counter::Start();
    // The file is as the previous load left it, so this load takes no memory and no lock, and
    // makes at most one file call.
    settings.Load();
    const auto calls = system_call_counter::Stop();
    EXPECT_EQ (allocations.Stop(), 0u);
    EXPECT_EQ (calls.heap_calls, 0u);
    EXPECT_EQ (calls.locks, 0u);
    EXPECT_LE (calls.file_calls, 1u);
    EXPECT_EQ (settings.quality, 2);
}

TEST (Settings, ALoadThatMayNotWriteLeavesMissingKeysToTheNextLoadThatMay)
{
    TempUserFolder user;
    WriteKeys (SettingsFile (user), { { "quality", "2" }, { "automute", "0" } });
    // `unloaded` makes the settings without reading the file. `Load (false)` reads it but may not
    // write.
    settings_t settings (nullptr, settings_t::unloaded);
    settings.Load (false);
    EXPECT_EQ (settings.quality, 2);
    EXPECT_FALSE (settings.automute);
    // A missing key takes its default in memory, while the file stays at its two keys.
    EXPECT_TRUE (settings.gfx_60fps); // missing: its default
    EXPECT_EQ (ReadKeys (SettingsFile (user)), (KeyValues { { "quality", "2" }, { "automute", "0" } }));

    settings.Load (false);
    EXPECT_EQ (ReadKeys (SettingsFile (user)).size(), 2u);
    // A `Load` that may write adds the seven missing keys and keeps the two the user set.
    settings.Load();
    const auto keys = ReadKeys (SettingsFile (user));
    EXPECT_EQ (keys.size(), 9u);
    EXPECT_EQ (ValueOf (keys, "quality"), "2");
    EXPECT_EQ (ValueOf (keys, "automute"), "0");
    EXPECT_EQ (ValueOf (keys, "gfx_60fps"), "1");
}

TEST (Settings, WithoutAUserFolderTheSettingsFallBackToJucesPerUserPlace)
{
    TempUserFolder user;
    // A regular file where the plug-in's folder should be.
    user.Get().getChildFile ("quillarbor").create();
    LogCapture log;
    quillarbor::Errors errors;
    settings_set_quality (&errors, 1);
    const settings_t settings (&errors);

    EXPECT_EQ (errors.Get(), quillarbor::Errors::data_not_writable);
    // The quality written by the setter to the fallback is also what the load reads, and the error
    // slot reports the unwritable folder.
    EXPECT_EQ (settings.quality, 1);
    const auto fallback = user.Home().getChildFile (".zelth").getChildFile ("zelth.xml");
    EXPECT_TRUE (fallback.existsAsFile()) << fallback.getFullPathName();
    EXPECT_EQ (ValueOf (ReadKeys (fallback), "quality"), "1");
}

namespace
{
struct referenced_key_t
{
    std::string name, val;
    /** The key's name and value as read, in UTF-8. */
    std::string read_name, read_val;
};

// A reference to no Unicode character (beyond U+10FFFF, a surrogate, negative as a character)
// reads as U+FFFD; one to a character reads as that character.
const std::string replacement = "\xef\xbf\xbd";
// Each name and value uses references to no character, and each bad reference becomes one
// replacement. The last row uses valid references, which read as their characters.
const std::vector<referenced_key_t> referenced_keys {
    { "a&#x400041;", "v&#x400041;", "a" + replacement, "v" + replacement },
    { "b&#99999999;", "&#99999999;w", "b" + replacement, replacement + "w" },
    { "c&#xD800;", "&#xDFFF;", "c" + replacement, replacement },
    { "d&#xFFFFFFFF;", "x&#xFFFFFFFF;y", "d" + replacement, "x" + replacement + "y" },
    { "&#x400041;&#x400041;&#x400041;&#x400041;", "&#xD800;&#xD800;&#xD800;", replacement + replacement + replacement + replacement,
      replacement + replacement + replacement },
    { "e&#x10FFFF;", "&#xE000;&#65;", "e\xf4\x8f\xbf\xbf", "\xee\x80\x80" "A" },
};

/** The settings file with these keys besides quality 2, as an editor could leave it. */
void WriteReferencedKeys (const juce::File& file)
{
    // Quality 2 comes first so that a read which loses the other keys still shows whether the file
    // parsed.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"quality\" val=\"2\"/>\n";
    for (const auto& key : referenced_keys)
        text += "  <VALUE name=\"" + key.name + "\" val=\"" + key.val + "\"/>\n";
    text += "</PROPERTIES>\n";
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
}
} // namespace

TEST (Settings, KeysWithReferencesToNoCharacterReadAsTheReplacement)
{
    TempFolder folder;
    const auto file = folder.Get().getChildFile ("zelth.xml");
    WriteReferencedKeys (file);
    settings_keys_t read;
    ASSERT_TRUE (read_settings_file (file, read));
    // One entry for each table row plus `quality`. No referenced name collides with another.
    EXPECT_EQ (read.InOrder().size(), referenced_keys.size() + 1);
    EXPECT_EQ (ValueOf (InOrder (read), "quality"), "2");
    for (const auto& [name, value] : read.InOrder())
    {
        // Every name and value must be valid UTF-8, whatever the references stood for.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), static_cast<int> (name.getNumBytesAsUTF8()))) << "key " << name;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (value.toRawUTF8(), static_cast<int> (value.getNumBytesAsUTF8()))) << "key " << name;
    }
    for (const auto& key : referenced_keys)
    {
        // The key is looked up by the name expected after reading, not by the name written in the
        // file.
        const auto* value = read.Find (juce::String::fromUTF8 (key.read_name.data(), static_cast<int> (key.read_name.size())));
        EXPECT_EQ (value != nullptr ? value->toStdString() : "<absent>", key.read_val) << key.name;
    }
}

// The file the plug-in writes after reading such keys (here the missing ones added) keeps each
// key under its name as read, and the user's own settings.
TEST (Settings, KeysWithReferencesToNoCharacterAreWrittenBackUnderTheirNames)
{
    TempUserFolder user;
    WriteReferencedKeys (SettingsFile (user));
    const settings_t settings (nullptr);
    EXPECT_EQ (settings.quality, 2);

    // `text_from_untrusted_file` returns empty text for invalid UTF-8, so non-empty text shows the
    // written file is valid.
    const auto written = text_from_untrusted_file (SettingsFile (user));
    ASSERT_TRUE (written.isNotEmpty()) << "the file written is not valid UTF-8";
    const auto keys = ReadKeys (SettingsFile (user));
    // The nine keys (quality among them) plus the six referenced ones, with none lost or merged.
    EXPECT_EQ (keys.size(), 9u + referenced_keys.size()) << written;
    // A name made only of bad references reads as replacement characters, never as an empty name.
    EXPECT_EQ (ValueOf (keys, ""), "<absent>") << written;
    EXPECT_EQ (ValueOf (keys, "quality"), "2");
    for (const auto& key : referenced_keys)
        EXPECT_EQ (ValueOf (keys, key.read_name), key.read_val) << key.name << " in " << written;
}
