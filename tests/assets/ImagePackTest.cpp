/*
 * Checks the image pack the build draws against what the editor looks up. Each of the three
 * resolution groups is loaded through `Assets::LoadResolution`, and every expected image is
 * fetched with `FindImage` and measured against its 100 % size times the group's scale. The
 * archive's own entry list is checked for folder, extension and duplicates, and two knob film
 * strips are checked frame by frame. The `BuiltPack` fixture finds the pack through
 * `pack_files::BuiltPack` and fails in `SetUp` when the file is missing, so no test body then
 * runs.
 */
#include "processor/resources/Assets.h"
#include "processor/Errors.h"

#include "LogCapture.h"
#include "PackFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The pack the build draws must hold every picture the editor looks up, in the exact sizes:
// a missing name mutes the plug-in.
namespace
{
struct expected_image_t
{
    const char* name;
    int width, height; // at 100 %
};

// The editor's background and logo tiles, and the five knobs' film strips of 9 x 9 frames,
// each frame a square of twice the knob's radius.
const std::vector<expected_image_t> editor_images {
    { "ui", 864, 1080 },
    { "logo", 384, 96 },
    { "chorus.grit", 9 * 96, 9 * 96 },
    { "chorus.mix", 9 * 144, 9 * 144 },
    { "chorus.mode", 9 * 96, 9 * 96 },
    { "chorus.tone", 9 * 96, 9 * 96 },
    { "reverb.mix", 9 * 144, 9 * 144 },
};

// Group index to scale factor. For example, chorus.mix is 1296 px wide at 100 %, so it is 648 px
// in group 0 and 1944 px in group 2; `roundToInt` settles products that fall on a half pixel.
const std::map<int, double> group_scales { { 0, 0.5 }, { 1, 1.0 }, { 2, 1.5 } };

struct BuiltPack : ::testing::Test
{
    void SetUp() override
    {
        pack = pack_files::BuiltPack();
        ASSERT_TRUE (pack.existsAsFile()) << "build the zelth_image_pack target: " << pack.getFullPathName();
    }

    juce::File pack;
};
} // namespace

TEST_F (BuiltPack, EveryEditorImageInEveryGroupWithItsExactSize)
{
    LogCapture log;
    for (const auto& [resolution, scale] : group_scales)
    {
        quillarbor::Errors errors;
        quillarbor::Assets set;
        set.LoadResolution (pack, resolution, &errors);
        EXPECT_EQ (errors.Get(), 0) << "group " << resolution;
        // Equal counts mean the group loads none but the seven expected images.
        EXPECT_EQ (set.images.size(), editor_images.size());

        for (const auto& expected : editor_images)
        {
            SCOPED_TRACE (std::string (expected.name) + " in group " + std::to_string (resolution));
            // The same `errors` is shared with the load above, so a zero afterwards means both the
            // load and every lookup succeeded.
            const auto& image = set.FindImage (expected.name, &errors);
            EXPECT_EQ (errors.Get(), 0);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (expected.width * scale));
            EXPECT_EQ (image.getHeight(), juce::roundToInt (expected.height * scale));
        }
    }
    // The capture spans all three groups, so a log line from any load fails the test.
    EXPECT_TRUE (log.lines.empty());
}

TEST_F (BuiltPack, OnlyPngEntriesInTheThreeGroupFolders)
{
    juce::ZipFile archive (pack);
    std::set<juce::String> paths;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto path = archive.getEntry (i)->filename;
        EXPECT_TRUE (path.startsWith ("S/") || path.startsWith ("M/") || path.startsWith ("L/")) << path;
        EXPECT_TRUE (path.endsWith (".png")) << path;
        EXPECT_TRUE (paths.insert (path).second) << "twice: " << path;
    }
    // Seven names in each of the S, M and L folders make 21 entries; together with the duplicate
    // check, this catches both missing and extra entries.
    EXPECT_EQ (paths.size(), 3 * editor_images.size());
}

TEST_F (BuiltPack, KnobIndicatorTurnsAcrossTheEightyOneFrames)
{
    quillarbor::Errors errors;
    quillarbor::Assets set;
    set.LoadResolution (pack, 1, &errors);
    for (const char* knob : { "chorus.mix", "chorus.tone" })
    {
        SCOPED_TRACE (knob);
        const auto strip = set.FindImage (knob, &errors);
        // The strip is a 9 x 9 grid of square frames. At group 1, chorus.mix is 1296 px wide,
        // giving 144 px frames.
        const int frame = strip.getWidth() / 9;
        auto differingPixels = [&] (int a, int b)
        {
            // Frame n sits at column n % 9 and row n / 9; with 144 px frames, frame 10 starts at
            // (144, 144).
            const auto fa = strip.getClippedImage ({ (a % 9) * frame, (a / 9) * frame, frame, frame });
            const auto fb = strip.getClippedImage ({ (b % 9) * frame, (b / 9) * frame, frame, frame });
            int count = 0;
            for (int y = 0; y < frame; ++y)
                for (int x = 0; x < frame; ++x)
                    count += fa.getPixelAt (x, y) != fb.getPixelAt (x, y) ? 1 : 0;
            return count;
        };
        // Every neighbouring pair of frames differs, so the knob visibly moves at each step.
        for (int n = 0; n < 80; ++n)
            EXPECT_GT (differingPixels (n, n + 1), 0) << "frames " << n << " and " << n + 1;
    }
}
