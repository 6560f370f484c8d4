/*
 * Checks how quillarbor turns a ZIP pack into image sets: entry paths become names, group prefixes
 * choose the set, the decode batch size follows the core count, and a later entry replaces an
 * earlier one of the same name. Each loader test writes a pack into its temporary folder, loads
 * one or more sets into an Errors slot, and checks the images, the slot's code and the "Fatal
 * error" lines logged. Any name a set lacks is answered with a transparent 64 by 64 placeholder.
 * The last test fills and clears the process-wide shared cache.
 */
#include "processor/resources/Assets.h"
#include "processor/Errors.h"
#include "processor/Processor.h"

#include "LogCapture.h"
#include "PackFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using quillarbor::Assets;
using quillarbor::Errors;

namespace
{
struct LoaderFixture : ::testing::Test
{
    TempFolder folder;
    LogCapture log;
    Errors errors;

    juce::File PackFile() const { return folder.Get().getChildFile ("zelth.pak"); }

    long FatalLines (int code) const
    {
        // Builds the exact logged line, such as "Fatal error 2: " followed by the code's text. The
        // count only includes lines equal to it, so a repeated report shows up as 2 or more.
        const auto line = "Fatal error " + std::to_string (code) + ": " + Errors::Text (code);
        return std::count (log.lines.begin(), log.lines.end(), line);
    }
};

// The placeholder is a 64 by 64 ARGB image, transparent at two opposite corners.
void ExpectTransparentPlaceholder (const juce::Image& image)
{
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 64);
    EXPECT_EQ (image.getHeight(), 64);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (63, 63).getAlpha(), 0);
}
} // namespace

TEST (ImageNames, EntryPathBecomesFileNameWithoutFoldersAndExtension)
{
    // Both slash kinds separate folders, and any extension is dropped whatever its case. A name
    // that is only an extension gives an empty name.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "S/ui.png", "ui" },
        { "Shadow.png", "Shadow" },
        { "S/a/b/chorus.mix.png", "chorus.mix" },
        { "M\\win\\logo.PNG", "logo" },
        { "L/mixed/sep\\knob.png", "knob" },
        { "S/noextension", "noextension" },
        { "S/.png", "" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (quillarbor::image_name_of_entry (path), juce::String (name)) << path;
}

TEST (ImageNames, GroupPrefixes)
{
    EXPECT_EQ (quillarbor::group_prefix (0), "S");
    EXPECT_EQ (quillarbor::group_prefix (1), "M");
    EXPECT_EQ (quillarbor::group_prefix (2), "L");
    // A resolution outside 0 to 2 has no prefix.
    EXPECT_EQ (quillarbor::group_prefix (99), "");
}

TEST (DecodeBatch, OneFewerThanThePhysicalCoresFromTwoToEight)
{
    // The batch is one fewer than the cores, kept within 2 to 8. So 0 to 3 cores give 2, 4 cores
    // give 3, and 9 or more give 8.
    const std::vector<std::pair<int, int>> cases { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 8, 7 }, { 9, 8 }, { 16, 8 }, { 64, 8 } };
    for (const auto& [cores, batch] : cases)
        EXPECT_EQ (quillarbor::decode_batch_size (cores), batch) << cores << " cores";
}

TEST_F (LoaderFixture, FillsEachSetFromItsGroupAndIgnoresOtherEntries)
{
    // Only the S, M and L groups load. "jpg/back.jpg" holds a real PNG and is still ignored, like
    // the text file.
    pack_files::Write (PackFile(), { { "S/ui.png", pack_files::Png (432, 540) },
                                     { "S/knob.png", pack_files::Png (90, 90) },
                                     { "M/ui.png", pack_files::Png (864, 1080), 9 },
                                     { "jpg/back.jpg", pack_files::Png (8, 8) },
                                     { "readme.txt", pack_files::Text ("not an image") } });
    Assets sets[3];
    for (int r = 0; r < 3; ++r)
        sets[r].LoadResolution (PackFile(), r, &errors);

    EXPECT_EQ (errors.Get(), 0);
    // The small set gets its two entries, the medium set its one, and the large set none.
    ASSERT_EQ (sets[0].images.size(), 2u);
    EXPECT_EQ (sets[0].FindImage ("ui", &errors).getWidth(), 432);
    EXPECT_EQ (sets[0].FindImage ("knob", &errors).getHeight(), 90);
    ASSERT_EQ (sets[1].images.size(), 1u);
    EXPECT_EQ (sets[1].FindImage ("ui", &errors).getBounds(), juce::Rectangle<int> (0, 0, 864, 1080)); // deflated entry
    EXPECT_TRUE (sets[2].images.empty());

    // An empty set answers every name with its placeholder and raises nothing.
    ExpectTransparentPlaceholder (sets[2].FindImage ("ui", &errors));
    EXPECT_EQ (errors.Get(), 0);
}

TEST_F (LoaderFixture, GroupPrefixIsCaseSensitiveAndExtensionIsNot)
{
    // Only two entries reach the small set. "Shadow.png", at the pack's root, is one of them, and
    // so is ".PNG" with its upper-case extension. The lower-case "s/" entry, the ".png.bak" entry
    // and "Medium.png" are not.
    pack_files::Write (PackFile(), { { "Shadow.png", pack_files::Png (3, 3) },
                                     { "S/Icon.PNG", pack_files::Png (4, 4) },
                                     { "s/lower.png", pack_files::Png (5, 5) },
                                     { "S/picture.png.bak", pack_files::Png (6, 6) },
                                     { "Medium.png", pack_files::Png (7, 7) } });
    Assets small;
    small.LoadResolution (PackFile(), 0, &errors);

    EXPECT_EQ (errors.Get(), 0);
    EXPECT_EQ (small.images.size(), 2u);
    EXPECT_EQ (small.FindImage ("Shadow", &errors).getWidth(), 3);
    EXPECT_EQ (small.FindImage ("Icon", &errors).getWidth(), 4);
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_EQ (small.images.count ("lower"), 0u);
    EXPECT_EQ (small.images.count ("Medium"), 0u);
}

TEST_F (LoaderFixture, LaterEntryOfTheSameNameWinsWithinAndAcrossBatches)
{
    std::vector<pack_files::entry_t> entries { { "S/a/ui.png", pack_files::Png (10, 10) },
                                               { "S/b/ui.png", pack_files::Png (11, 11) } };
    entries.push_back ({ "S/early/far.png", pack_files::Png (20, 20) });
    // Two "ui" and two "far" entries plus 20 fillers make 24 entries with 22 distinct names.
    for (int i = 0; i < 20; ++i) // more than any batch, so the duplicates land in different batches
        entries.push_back ({ "S/filler" + std::to_string (i) + ".png", pack_files::Png (2, 2) });
    entries.push_back ({ "S/late/far.png", pack_files::Png (21, 21) });
    pack_files::Write (PackFile(), entries);

    Assets small;
    small.LoadResolution (PackFile(), 0, &errors);

    EXPECT_EQ (errors.Get(), 0);
    EXPECT_EQ (small.images.size(), 22u);
    // The later of each duplicate wins: width 11 for "ui" and 21 for "far".
    EXPECT_EQ (small.FindImage ("ui", &errors).getWidth(), 11);
    EXPECT_EQ (small.FindImage ("far", &errors).getWidth(), 21);
}

TEST_F (LoaderFixture, EntryThatIsNotAnImageIsReportedAndNeverBecomesANullImage)
{
    pack_files::Write (PackFile(), { { "S/ui.png", pack_files::Png (432, 540) },
                                     { "S/chorus.mix.png", pack_files::Text ("this is no picture") },
                                     { "S/logo.png", pack_files::Png (192, 48) } });
    Assets small;
    small.LoadResolution (PackFile(), 0, &errors);

    // The broken entry raises broken_resource_file and logs error 2 once. It is left out of the
    // set rather than stored as a null image.
    EXPECT_EQ (errors.Get(), Errors::broken_resource_file);
    EXPECT_EQ (FatalLines (2), 1);
    EXPECT_EQ (small.images.count ("chorus.mix"), 0u);
    for (const auto& [name, image] : small.images)
        EXPECT_TRUE (image.isValid()) << name;
    EXPECT_EQ (small.FindImage ("logo", &errors).getWidth(), 192); // the rest still loads

    // The editor then gets a drawable stand-in and the user a reason.
    ExpectTransparentPlaceholder (small.FindImage ("chorus.mix", &errors));
    // Asking for the left-out name gives the placeholder, and the slot then reports missing_image.
    EXPECT_EQ (errors.Get(), Errors::missing_image);
}

TEST_F (LoaderFixture, MissingNameInAFilledSetRaisesErrorThreeAndGivesThePlaceholder)
{
    pack_files::Write (PackFile(), { { "S/logo.png", pack_files::Png (192, 48) } });
    Assets small;
    small.LoadResolution (PackFile(), 0, &errors);

    // The set is filled but lacks "ui", so the placeholder comes with error 3 logged once.
    ExpectTransparentPlaceholder (small.FindImage ("ui", &errors));
    EXPECT_EQ (errors.Get(), Errors::missing_image);
    EXPECT_EQ (FatalLines (3), 1);
}

TEST_F (LoaderFixture, BrokenPacksRaiseErrorTwoOnceAndLeaveTheSetsEmpty)
{
    struct pack_case_t
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };
    // Each way the pack can be unusable: absent, not a ZIP, empty, a ZIP with no entries, or a
    // folder in the pack's place.
    const std::vector<pack_case_t> cases {
        { "missing", [] (const juce::File& f) { f.deleteFile(); } },
        { "not a ZIP archive", [] (const juce::File& f) { f.replaceWithText ("PK? no, plain text"); } },
        { "empty file", [] (const juce::File& f) { f.replaceWithText (""); } },
        { "ZIP without entries", [] (const juce::File& f) { pack_files::Write (f, {}); } },
        { "a folder", [] (const juce::File& f) { f.deleteFile(); f.createDirectory(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make (PackFile());
        // A fresh slot and a cleared log keep each case's code and line count separate from the
        // cases before it.
        Errors slot;
        log.lines.clear();
        Assets sets[3];
        for (int r = 0; r < 3; ++r)
            sets[r].LoadResolution (PackFile(), r, &slot);

        EXPECT_EQ (slot.Get(), Errors::broken_resource_file);
        EXPECT_EQ (FatalLines (2), 1); // three groups tried, one line
        for (const auto& set : sets)
            EXPECT_TRUE (set.images.empty());
        // Removes the file or folder so that the next case starts from nothing.
        PackFile().deleteRecursively();
    }
}

TEST_F (LoaderFixture, SharedCacheFromAFolder)
{
    // The cache is process-wide, so this test can only run while no processor holds it.
    ASSERT_EQ (quillarbor::instance_count.load(), 0) << "no processor may hold the cache here";
    quillarbor::shared_assets.clear();

    // Without the folder nothing is created, so the next instance tries again.
    load_shared_assets_from (folder.Get().getChildFile ("absent"), &errors);
    EXPECT_TRUE (quillarbor::shared_assets.empty());
    EXPECT_EQ (errors.Get(), 0);

    // A folder without a pack: the three sets exist but stay empty, and error 2 is logged once.
    load_shared_assets_from (folder.Get(), &errors);
    // A folder without a pack still creates all three sets, each empty.
    EXPECT_EQ (quillarbor::shared_assets.size(), 3u);
    EXPECT_EQ (errors.Get(), Errors::broken_resource_file);
    EXPECT_EQ (FatalLines (2), 1);
    // Clearing between steps keeps each load from finding the sets the one before it left.
    quillarbor::shared_assets.clear();

    pack_files::Write (PackFile(), { { "S/ui.png", pack_files::Png (432, 540) },
                                     { "M/ui.png", pack_files::Png (864, 1080) },
                                     { "L/ui.png", pack_files::Png (1296, 1620) } });
    Errors fresh;
    load_shared_assets_from (folder.Get(), &fresh);
    EXPECT_EQ (fresh.Get(), 0);
    ASSERT_EQ (quillarbor::shared_assets.size(), 3u);
    // The cache's index is the resolution group, so each holds its own group's "ui".
    EXPECT_EQ (quillarbor::shared_assets.at (0).FindImage ("ui", &fresh).getWidth(), 432);
    EXPECT_EQ (quillarbor::shared_assets.at (1).FindImage ("ui", &fresh).getWidth(), 864);
    EXPECT_EQ (quillarbor::shared_assets.at (2).FindImage ("ui", &fresh).getWidth(), 1296);
    // Leaves the cache empty for any later test.
    quillarbor::shared_assets.clear();
}
