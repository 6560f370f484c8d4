/*
 * Checks the feed's pure functions without a network. pack_version is tested on dotted version
 * texts, parse_remote_status with to_remote_status on whole feeds read against the fixed now_ms,
 * and format_build_url on the product's patterns. Most tests are tables whose rows run in a loop
 * and name themselves in any failure message. Across the rows, kind 4 is an offer, 5 is news, 3 is
 * a readable feed with nothing to show, and 2 is an ignored feed.
 */
#include "processor/ProductInfo.h"
#include "processor/update/RemoteStatus.h"
#include "processor/update/RemoteStatusFetch.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace
{
// A fixed "now" for news expiry: 2030-06-15T12:00:00.000Z.
const int64_t now_ms = juce::Time (2030, 5, 15, 12, 0, 0, 0, false).toMilliseconds();

std::string iso_at (int64_t milliseconds)
{
    return juce::Time (milliseconds).toISO8601 (true).toStdString();
}

// Every feed here is judged against now_ms rather than the wall clock, so the expiry rows give the
// same kind on any day.
remote_status_t status_of (const std::string& feed)
{
    return to_remote_status (parse_remote_status (feed, now_ms));
}
} // namespace

// Packing is major << 16 | minor << 8 | patch, with each part reduced modulo 256: "0.9.82" gives 9
// * 256 + 82 = 2386, and "1.0.300" keeps 300 - 256 = 44. Only exactly three dot-separated parts
// pack, and an empty part reads as 0.
TEST (PackVersion, Table)
{
    struct row_t
    {
        std::string text;
        int packed;
    };
    // The large rows expect the exact remainder: 4294967297 is 2^32 + 1, so its remainder modulo
    // 256 is 1, and a part equal to 2^64 leaves 0.
    const std::vector<row_t> rows {
        { "0.9.82", 2386 },
        { "0.9.90", (0 << 16) | (9 << 8) | 90 },
        { "1.0.300", (1 << 16) | (0 << 8) | 44 }, // each part modulo 256
        { "256.256.256", 0 },
        { "1.2", 0 },                   // two parts
        { "1.2.3.4", 0 },               // four parts
        { "0.9.82.", 0 },               // four parts, the last empty
        { "1.2.", (1 << 16) | (2 << 8) }, // three parts, the last empty
        { "1..3", (1 << 16) | 3 },
        { "", 0 },
        { "a.b.c", 0 },
        { "1x.2y.3z", (1 << 16) | (2 << 8) | 3 }, // leading digits only, as atol reads
        { " 1. +2.\t3", (1 << 16) | (2 << 8) | 3 }, // leading blanks and a plus sign
        { "-0.9.82", 2386 },
        // Numbers far beyond any integer type: reduced exactly, never overflowing.
        { "99999999999999999999999.0.0", 255 << 16 },
        { "0.0.18446744073709551616", 0 }, // 2^64 is a multiple of 256
        { "4294967297.0.1", (1 << 16) | 1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (pack_version (row.text), row.packed) << "'" << row.text << "'";
}

// In the table, "-0.9.82" still packs because minus zero reads as zero; here any part below zero,
// however large, makes the whole text read as 0.
TEST (PackVersion, NegativePartsAreMalformedRatherThanShiftedOrWrapped)
{
    for (const auto* text : { "-1.0.0", "0.-1.0", "0.0.-1", "-2147483648.0.0", "0.9.-99999999999999999999" })
        EXPECT_EQ (pack_version (text), 0) << text;
}

TEST (ParseRemoteStatus, FeedCases)
{
    // A year here is 365 days of milliseconds on either side of now_ms. justBefore sits one
    // millisecond earlier, so together with nowText it pins the boundary: an expiry equal to now
    // is still shown, and one a millisecond past is not.
    const auto nextYear = iso_at (now_ms + 365LL * 24 * 3600 * 1000);
    const auto lastYear = iso_at (now_ms - 365LL * 24 * 3600 * 1000);
    const auto nowText = iso_at (now_ms);
    const auto justBefore = iso_at (now_ms - 1);

    struct row_t
    {
        std::string name;
        std::string feed;
        int kind;
        std::string text;
    };
    // A version element, even one without a readable id, makes the feed readable with nothing
    // newer (3), while a root with no version or news child of its own is ignored (2). In the zone
    // rows, 13:00+02:00 is 11:00 UTC, an hour before now, and 11:00-02:00 is 13:00 UTC, an hour
    // after.
    const std::vector<row_t> rows {
        { "offer", R"(<feed><version id="0.9.82"/><version id="0.9.90"/></feed>)", 4,
          "Update available.\nClick to download: v0.9.90" },
        { "offer with declaration", R"(<?xml version="1.0" encoding="UTF-8"?><any><version id="1.0.0"/></any>)", 4,
          "Update available.\nClick to download: v1.0.0" },
        { "the running version", R"(<feed><version id="0.9.82"/></feed>)", 3, "" },
        { "an older version", R"(<feed><version id="0.9.81"/></feed>)", 3, "" },
        { "malformed version only", R"(<feed><version id="1.2"/></feed>)", 3, "" },
        { "version without id", R"(<feed><version/></feed>)", 3, "" },
        { "expired then current news",
          "<feed><news expires=\"" + lastYear + "\">Old</news><news expires=\"" + nextYear + "\">New</news></feed>", 5, "New" },
        { "first current news wins",
          "<feed><news expires=\"" + nextYear + "\">One</news><news expires=\"" + nextYear + "\">Two</news></feed>", 5, "One" },
        { "news expiring this millisecond", "<feed><news expires=\"" + nowText + "\">Still</news></feed>", 5, "Still" },
        { "news expired a millisecond ago", "<feed><news expires=\"" + justBefore + "\">Gone</news></feed>", 3, "" },
        { "news expired by its zone offset", R"(<feed><news expires="2030-06-15T13:00:00+02:00">Gone</news></feed>)", 3, "" },
        { "news current by its zone offset", R"(<feed><news expires="2030-06-15T11:00:00-02:00">Here</news></feed>)", 5, "Here" },
        { "news date without time is midnight UTC", R"(<feed><news expires="2030-06-15">Gone</news></feed>)", 3, "" },
        { "news without expires", R"(<feed><news>Never</news></feed>)", 3, "" },
        { "news with unreadable expires", R"(<feed><news expires="next week">Never</news></feed>)", 3, "" },
        { "news text is all the text inside",
          "<feed><news expires=\"" + nextYear + "\">Big <b>sale</b> now</news></feed>", 5, "Big sale now" },
        { "offer wins over news",
          "<feed><news expires=\"" + nextYear + "\">News</news><version id=\"0.9.83\"/></feed>", 4,
          "Update available.\nClick to download: v0.9.83" },
        { "empty root", "<feed/>", 2, "" },
        { "empty text", "", 2, "" },
        { "not XML", "this is not a feed", 2, "" },
        { "unclosed", "<feed><version id=\"0.9.90\"/>", 2, "" },
        { "other elements only", R"(<feed><item id="1.0.0"/></feed>)", 2, "" },
        { "only direct children count", R"(<feed><group><version id="1.0.0"/></group></feed>)", 2, "" },
    };
    for (const auto& row : rows)
    {
        const auto status = status_of (row.feed);
        EXPECT_EQ (status.kind, row.kind) << row.name;
        EXPECT_EQ (status.text, row.text) << row.name;
    }
}

TEST (ParseRemoteStatus, ExpiryIsIso8601WithAMomentWithoutZoneTakenAsUtc)
{
    // A local zone far from UTC, so that reading a zoneless moment as local time shows.
    const char* previousZone = std::getenv ("TZ");
    // The text is copied because the pointer getenv returned may not survive the setenv that
    // follows; previousZone is later used only to tell whether TZ was set.
    const std::string savedZone = previousZone != nullptr ? previousZone : "";
    ::setenv ("TZ", "JST-9", 1);
    ::tzset();

    struct row_t
    {
        const char* expires;
        int kind;
    };
    // JST-9 puts local time nine hours ahead of UTC, so a zoneless moment read as local would fall
    // nine hours early and its row would turn from 5 to 3. A time without seconds, or with
    // trailing text, reads like a missing expiry.
    const std::vector<row_t> rows {
        { "2030-06-15T12:00:00", 5 },          // no zone: UTC, so exactly now
        { "2030-06-15T12:00:00.000", 5 },
        { "20300615T120000Z", 5 },             // without dividers
        { "2030-06-15T12:00:00,000Z", 5 },     // a comma before the milliseconds
        { "2030-06-15T11:59:59.999Z", 3 },
        { "2030-06-15T12:00:00.001+00:00", 5 },
        { "2030-06-15T21:00:00+09:00", 5 },    // the same moment as now
        { "2030-06-15T20:59:59.999+0900", 3 },
        { "2030-06-16", 5 },                   // midnight UTC of the next day
        { "2030-06-15T12:00", 3 },             // no seconds: unreadable, never shown
        { "2030-06-15T12:00:00 UTC", 3 },      // trailing text: unreadable
        { "15.06.2031", 3 },
    };
    for (const auto& row : rows)
    {
        const auto feed = std::string ("<feed><news expires=\"") + row.expires + "\">Notice</news></feed>";
        EXPECT_EQ (status_of (feed).kind, row.kind) << row.expires;
    }

    // Restores TZ as it was, or unsets it if it had been unset, and tzset makes the C library read
    // it again, so later tests see the original zone.
    if (previousZone != nullptr)
        ::setenv ("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv ("TZ");
    ::tzset();
}

// A character reference to no Unicode character (beyond U+10FFFF, a surrogate, negative as a
// character) makes the reader warn, and any warning ignores the feed: neither its news nor its
// offer reaches the notice. One to a character reads as that character.
TEST (ParseRemoteStatus, AReferenceToNoCharacterIgnoresTheFeed)
{
    const auto nextYear = iso_at (now_ms + 365LL * 24 * 3600 * 1000);
    const auto news = [&] (const std::string& text) { return "<feed><news expires=\"" + nextYear + "\">" + text + "</news></feed>"; };
    const auto offer = [] (const std::string& id) { return "<feed><version id=\"" + id + "\"/></feed>"; };

    struct row_t
    {
        std::string feed;
        int kind;
        std::string text;
    };
    // Each row with a reference beyond the Unicode range or to a surrogate, whether in news text,
    // in a version id or in an unrelated attribute, reads as kind 2. The last two rows hold only
    // references to real characters and keep their kinds.
    const std::vector<row_t> rows {
        { news ("Big &#x400041;sale"), 2, "" },
        { news ("&#99999999;"), 2, "" },
        { news ("Sale &#xD800;&#xDC00; now"), 2, "" },
        { news ("&#xFFFFFFFF;"), 2, "" },
        { news ("&#x110000;&#x110000;&#x110000;&#x110000;&#x110000;&#x110000;&#x110000;&#x110000;"), 2, "" },
        { offer ("1.0.0&#x400041;"), 2, "" },
        { offer ("1.0.&#xD800;"), 2, "" },
        { "<feed><news expires=\"" + nextYear + "\" note=\"&#x110000;\">Sale</news></feed>", 2, "" },
        { news ("Sale &#x10FFFF;&#xE000;&#xD7FF;&#65;"), 5, "Sale \xf4\x8f\xbf\xbf\xee\x80\x80\xed\x9f\xbf" "A" },
        { offer ("1.0.&#48;"), 4, "Update available.\nClick to download: v1.0.0" },
    };
    for (const auto& row : rows)
    {
        const auto parsed = parse_remote_status (row.feed, now_ms);
        const auto status = to_remote_status (parsed);
        EXPECT_EQ (status.kind, row.kind) << row.feed;
        EXPECT_EQ (status.text, row.text) << row.feed;
        // ok is false exactly for the ignored rows, and both text fields must still hold valid
        // UTF-8, so a refused reference leaves no invalid bytes in them.
        EXPECT_EQ (parsed.ok, row.kind != 2) << row.feed;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (parsed.news_text.data(), static_cast<int> (parsed.news_text.size()))) << row.feed;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (parsed.version_text.data(), static_cast<int> (parsed.version_text.size()))) << row.feed;
    }
}

TEST (ParseRemoteStatus, FieldsOfAFeed)
{
    // Versions are compared packed: "1.0.300" packs as 1.0.44, equal to the first element, and
    // "0.9.90" is lower, so the result is (1 << 16) | 44.
    const auto parsed = parse_remote_status (R"(<f><version id="1.0.44"/><version id="1.0.300"/><version id="0.9.90"/></f>)", now_ms);
    EXPECT_TRUE (parsed.ok);
    EXPECT_EQ (parsed.version, (1 << 16) | 44);
    EXPECT_EQ (parsed.version_text, "1.0.44"); // an equal version keeps the first
    EXPECT_TRUE (parsed.news_text.empty());

    // A feed with neither a version nor news is not ok, and it leaves version at 0 and its text
    // empty.
    const auto failed = parse_remote_status ("<f/>", now_ms);
    EXPECT_FALSE (failed.ok);
    EXPECT_EQ (failed.version, 0);
    EXPECT_TRUE (failed.version_text.empty());
}

TEST (ParseRemoteStatus, UsesTheCurrentTimeByDefault)
{
    // Without a time argument the real clock is used, so news expiring an hour from now is still
    // shown.
    const auto soon = iso_at (juce::Time::currentTimeMillis() + 60 * 60 * 1000);
    const auto parsed = parse_remote_status ("<f><news expires=\"" + soon + "\">Soon</news></f>");
    EXPECT_EQ (parsed.news_text, "Soon");
}

TEST (ParseRemoteStatus, SelfReferringEntityIsRefusedNotExpanded)
{
    // JUCE's parser would expand this entity into itself without end.
    const std::string feed = R"(<!DOCTYPE feed [<!ENTITY a "&xa;">]><feed><version id="1.0.0"/>&a;</feed>)";
    EXPECT_EQ (status_of (feed).kind, 2);
}

TEST (ParseRemoteStatus, AnyDocumentTypeIsRefused)
{
    for (const auto* feed : { R"(<!DOCTYPE feed><feed><version id="1.0.0"/></feed>)",
                              R"(<!doctype feed [<!entity x "y">]><feed><version id="1.0.0"/></feed>)" })
        EXPECT_EQ (status_of (feed).kind, 2) << feed;
}

TEST (ParseRemoteStatus, TextInMemoryNeverReadsANamedFile)
{
    // A document type in a file next to the feed would define the news text.
    TempFolder temp;
    const auto dtd = temp.Get().getChildFile ("secret.dtd");
    ASSERT_TRUE (dtd.replaceWithText ("<!ENTITY secret \"SECRET-FROM-DISK\">"));
    const auto feed = "<!DOCTYPE feed SYSTEM \"secret.dtd\"><feed><news expires=\"2999-01-01\">&secret;</news></feed>";

    // Parsed from a file, JUCE resolves it: this is what must never happen to a feed.
    const auto feedFile = temp.Get().getChildFile ("feed.xml");
    ASSERT_TRUE (feedFile.replaceWithText (feed));
    const auto fromFile = juce::XmlDocument::parse (feedFile);
    ASSERT_NE (fromFile, nullptr);
    // This assertion is a precondition: if JUCE stopped resolving a file-relative document type,
    // the test would end here.
    ASSERT_TRUE (fromFile->getAllSubText().contains ("SECRET-FROM-DISK"));

    // Parsed from text, JUCE has no source to read from.
    juce::XmlDocument fromText { juce::String (feed) };
    const auto root = fromText.getDocumentElement();
    // Parsing from text may give no root at all while the entity is undefined, so the content is
    // checked only when a root exists.
    if (root != nullptr)
        EXPECT_FALSE (root->getAllSubText().contains ("SECRET-FROM-DISK"));

    // And the feed parser refuses the document type outright.
    const auto parsed = parse_remote_status (feed, now_ms);
    EXPECT_FALSE (parsed.ok);
    EXPECT_EQ (parsed.news_text.find ("SECRET"), std::string::npos);
}

TEST (FormatBuildUrl, FillsProductWordThenBuildIdentifier)
{
    const std::string id = quillarbor::product::build_id;
    // The build identifier must be 40 lowercase hexadecimal characters; the pattern's first {}
    // takes the product word and the second takes the identifier.
    EXPECT_TRUE (std::regex_match (id, std::regex ("[0-9a-f]{40}"))) << id;

    EXPECT_EQ (format_build_url ("https://host.example/updates_{}.xml?v={}", "zelth"),
               "https://host.example/updates_zelth.xml?v=" + id);

    struct row_t
    {
        const char* pattern;
        std::string path;
    };
    const std::vector<row_t> rows {
        { url_pattern::feed, "/updates_zelth.xml?v=" },
        { url_pattern::download, "/plugins/zelth/download/?v=" },
        { url_pattern::news, "/plugins/zelth/#news?v=" },
        { url_pattern::help, "/plugins/zelth/help/?v=" },
        { url_pattern::buy, "/plugins/zelth/buy/?v=" },
    };
    for (const auto& row : rows)
    {
        const auto url = format_build_url (row.pattern, "zelth");
        EXPECT_TRUE (url.starts_with ("https://")) << url;
        EXPECT_TRUE (url.ends_with (row.path + id)) << url;
    }
    // The feed pattern and the help pattern must also begin with the configured update host and
    // website, respectively.
    EXPECT_TRUE (format_build_url (url_pattern::feed, "zelth").starts_with (ZELTH_UPDATE_HOST));
    EXPECT_TRUE (format_build_url (url_pattern::help, "zelth").starts_with (ZELTH_WEBSITE));
}

TEST (FormatBuildUrl, PatternThatDoesNotFormatGivesEmptyText)
{
    // Three placeholders for two values, or an unclosed brace, give empty text.
    EXPECT_EQ (format_build_url ("{}{}{}", "zelth"), "");
    EXPECT_EQ (format_build_url ("{", "zelth"), "");
}
