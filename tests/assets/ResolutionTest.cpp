/*
 * Tests the snapping of screen sizes and the choice of an image set by ResolutionRecord. The
 * fixtures are sets that each hold only a "ui" image, with indices 0 to 2. ChooseResolutionFor is
 * called with these sets, a scaling setting, an optional Errors and display metrics. The tests
 * check the chosen index, the measured physical and logical sizes, the "ui" size recorded for each
 * set, the error code and the single log line. The last test runs ChooseResolution against
 * whatever display the machine has.
 */
#include "processor/resources/Assets.h"
#include "processor/Errors.h"
#include "processor/resources/ResolutionRecord.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using quillarbor::display_metrics_t;
using quillarbor::ResolutionRecord;

namespace
{
// A set holding one cleared ARGB image named "ui" of w x h. Its size is what the choice measures.
quillarbor::Assets SetWithUi (int w, int h)
{
    quillarbor::Assets set;
    set.images.emplace ("ui", juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()));
    return set;
}

/** The pack's three "ui" sizes: 50 %, 100 % and 150 % of the design. */
std::map<int, quillarbor::Assets> ThreeSizes()
{
    std::map<int, quillarbor::Assets> sets;
    sets.emplace (0, SetWithUi (432, 540));
    sets.emplace (1, SetWithUi (864, 1080));
    sets.emplace (2, SetWithUi (1296, 1620));
    return sets;
}
} // namespace

// The cases expect a size within less than 2 pixels of a common screen size to snap to it, and
// anything else to round. For example, 1921.9 gives 1920 but 1922 stays at 1922, and 1000.5 rounds
// to 1001.
TEST (SnapScreenSize, FirstCommonSizeWithinTwoPixelsElseRounded)
{
    const std::vector<std::pair<float, float>> cases {
        { 1918.5f, 1920.0f }, { 1918.0f, 1918.0f }, { 1921.9f, 1920.0f }, { 1922.0f, 1922.0f },
        { 2133.75f, 2134.0f }, { 1200.0f, 1200.0f }, { 1078.1f, 1080.0f }, { 1365.0f, 1366.0f },
        { 1361.5f, 1360.0f }, { 1362.0f, 1362.0f }, { 899.0f, 900.0f }, { 5119.0f, 5120.0f }, { 1000.5f, 1001.0f },
        { 1000.4f, 1000.0f }, { 0.0f, 0.0f }, { 2.5f, 3.0f },
    };
    for (const auto& [size, snapped] : cases)
        EXPECT_EQ (snap_screen_size (size), snapped) << size;
}

TEST (ChooseResolution, AutomaticChoiceForCommonDisplays)
{
    struct display_case_t
    {
        display_metrics_t display;
        float physicalWidth, physicalHeight;
        int chosen;
        const char* logLine; // empty when logical and physical sizes agree
    };
    // The choice follows the physical size: 2560 x 1440 at scale 1.5 becomes 3840 x 2160 and gets
    // set 1, like a 3840 x 2160 display at scale 1. At scale 1.25, 1707 x 960 is 2133.75 x 1200,
    // snapped to 2134.
    const std::vector<display_case_t> cases {
        { { 1920, 1080, 1.0f }, 1920, 1080, 0, "" },
        { { 3840, 2160, 1.0f }, 3840, 2160, 1, "" }, // 1620 is not below 1620
        { { 2560, 1440, 1.0f }, 2560, 1440, 0, "" }, // 1080 is not below 1080
        { { 1366, 768, 1.0f }, 1366, 768, 0, "" },
        { { 5120, 2880, 1.0f }, 5120, 2880, 2, "" },
        { { 2560, 1440, 1.5f }, 3840, 2160, 1, "Scale: 1.500000, Logical: (2560.0,1440.0) -> Physical: (3840.0,2160.0), Res 1" },
        { { 1707, 960, 1.25f }, 2134, 1200, 0, "Scale: 1.250000, Logical: (1707.0,960.0) -> Physical: (2134.0,1200.0), Res 0" },
        { { 1280, 720, 2.0f }, 2560, 1440, 0, "Scale: 2.000000, Logical: (1280.0,720.0) -> Physical: (2560.0,1440.0), Res 0" },
    };
    // Built once and only read. Each case gets its own log capture, Errors and record, so nothing
    // carries from one case to the next.
    const auto sets = ThreeSizes();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.display.logical_width) + " x " + std::to_string (c.display.logical_height) + " @ "
                      + std::to_string (c.display.scale));
        LogCapture log;
        quillarbor::Errors errors;
        ResolutionRecord record;
        // Scaling 0 is the automatic choice; the next test shows that 1 to 3 force a set.
        record.ChooseResolutionFor (sets, 0, &errors, c.display);

        EXPECT_EQ (record.resolution, c.chosen);
        EXPECT_EQ (record.physical_width, c.physicalWidth);
        EXPECT_EQ (record.physical_height, c.physicalHeight);
        EXPECT_EQ (record.logical_width, c.display.logical_width);
        EXPECT_EQ (record.scale, c.display.scale);
        // ui_sizes holds every set's measured "ui" size whatever the display, so index 2 is always
        // the 1296 x 1620 image.
        ASSERT_EQ (record.ui_sizes.size(), 3u);
        EXPECT_EQ (record.ui_sizes.at (2).width, 1296.0f);
        EXPECT_EQ (record.ui_sizes.at (2).height, 1620.0f);
        EXPECT_EQ (errors.Get(), 0);
        if (std::string (c.logLine).empty())
            EXPECT_TRUE (log.lines.empty());
        else
            EXPECT_EQ (log.lines, std::vector<std::string> { c.logLine });
    }
}

TEST (ChooseResolution, ScalingSettingForcesASetButTheDisplayIsStillMeasuredAndLogged)
{
    const auto sets = ThreeSizes();
    // Scaling n forces set n - 1, and the logged line reports the display together with the forced
    // set.
    for (const auto& [scaling, chosen] : std::vector<std::pair<int, int>> { { 1, 0 }, { 2, 1 }, { 3, 2 } })
    {
        LogCapture log;
        ResolutionRecord record;
        record.ChooseResolutionFor (sets, scaling, nullptr, display_metrics_t { 2560, 1440, 1.5f });
        EXPECT_EQ (record.resolution, chosen) << "scaling " << scaling;
        EXPECT_EQ (log.lines, std::vector<std::string> { "Scale: 1.500000, Logical: (2560.0,1440.0) -> Physical: (3840.0,2160.0), Res "
                                                         + std::to_string (chosen) });
    }

    // Any other value leaves the earlier choice alone.
    ResolutionRecord record;
    // Set in advance so the check can see that an unknown scaling value keeps it.
    record.resolution = 2;
    record.ChooseResolutionFor (sets, 7, nullptr, display_metrics_t { 1920, 1080, 1.0f });
    EXPECT_EQ (record.resolution, 2);
}

TEST (ChooseResolution, BrokenOrMissingPacks)
{
    // Empty sets (a missing or broken pack) measure as their 64 x 64 placeholder.
    std::map<int, quillarbor::Assets> empty;
    // operator[] default-constructs an empty Assets for each index.
    for (int r : { 0, 1, 2 })
        empty[r];
    quillarbor::Errors errors;
    ResolutionRecord record;
    // With all three sets measuring 64 x 64, a width of 86 gives set 2, and one pixel less (85)
    // falls back to set 0.
    record.ChooseResolutionFor (empty, 0, &errors, display_metrics_t { 86, 86, 1.0f });
    EXPECT_EQ (record.resolution, 2);
    EXPECT_EQ (record.ui_sizes.at (0).width, 64.0f);
    record.ChooseResolutionFor (empty, 0, &errors, display_metrics_t { 85, 86, 1.0f });
    EXPECT_EQ (record.resolution, 0);
    EXPECT_EQ (errors.Get(), 0);

    // No sets at all (no resources folder): nothing measured, the smallest set.
    ResolutionRecord none;
    // An empty map leaves nothing to measure, and the choice still falls to index 0.
    none.ChooseResolutionFor ({}, 0, &errors, display_metrics_t { 3840, 2160, 1.0f });
    EXPECT_TRUE (none.ui_sizes.empty());
    EXPECT_EQ (none.resolution, 0);

    // A filled set without "ui" raises error 3 and measures as the placeholder.
    std::map<int, quillarbor::Assets> noUi;
    // Only set 1 exists, and it holds a "logo" but no "ui".
    noUi[1].images.emplace ("logo", juce::Image (juce::Image::ARGB, 384, 96, true));
    ResolutionRecord partial;
    partial.ChooseResolutionFor (noUi, 0, &errors, display_metrics_t { 1920, 1080, 1.0f });
    // errors was still 0 after the earlier calls (checked above), so this code comes from the set
    // without "ui".
    EXPECT_EQ (errors.Get(), quillarbor::Errors::missing_image);
    EXPECT_EQ (partial.ui_sizes.at (1).width, 64.0f);
}

TEST (ChooseResolution, WithoutAPrimaryDisplayTheRecordStaysSound)
{
    const auto sets = ThreeSizes();
    LogCapture log;
    for (const auto& [scaling, chosen] : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 } })
    {
        ResolutionRecord record;
        // With no display, the sizes stay 0 and nothing is logged, but the scaling setting still
        // applies: automatic gives 0 and n gives n - 1.
        record.ChooseResolutionFor (sets, scaling, nullptr, std::nullopt);
        EXPECT_EQ (record.scale, 1.0f); // the editor divides by it
        EXPECT_EQ (record.logical_width, 0.0f);
        EXPECT_EQ (record.physical_height, 0.0f);
        EXPECT_EQ (record.resolution, chosen) << "scaling " << scaling;
    }
    EXPECT_TRUE (log.lines.empty());
}

TEST (ChooseResolution, RealDisplayOrNoneNeverGivesAnUnusableScale)
{
    // Whatever this machine has (a virtual display in CI, none on a bare build machine).
    const auto sets = ThreeSizes();
    LogCapture log;
    ResolutionRecord record;
    // Reads the machine's real display, so only properties true of any display are checked. The
    // record's scale must agree with primary_display_scale.
    record.ChooseResolution (sets, 0, nullptr);
    EXPECT_TRUE (std::isfinite (record.scale));
    EXPECT_GT (record.scale, 0.0f);
    EXPECT_GE (record.resolution, 0);
    EXPECT_LE (record.resolution, 2);
    EXPECT_EQ (primary_display_scale(), record.scale);
    if (! primary_display_metrics().has_value())
        EXPECT_EQ (record.physical_width, 0.0f);
}
