// The shared resources as a host sees them: the installed image pack, the image cache shared
// by the instances of one process, the log file, a missing pack muting the output, and damaged
// packs that must never take the host down.
#include "DescribedHost.h"
#include "SharedDataStandIn.h"

#include "../assets/DamagedPacks.h"
#include "../assets/InstalledResources.h"
#include "LogCapture.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace
{
/** The pack this build drew: build/Resources/zelth.pak, found upward from the bundle. */
juce::File BuiltPack()
{
    const auto pack = shared_data_stand_in::BuiltDataFile ("zelth.pak");
    return pack.empty() ? juce::File() : juce::File (pack.string());
}

const std::string banner = std::string (58, '*') + "\r\n\r\nLog started: ";

struct HostResources : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_USABLE (resources);
        ASSERT_TRUE (BuiltPack().existsAsFile()) << "build the zelth_image_pack target";
    }

    juce::File LogFile() const { return home.DataFolder().getChildFile ("zelth.log"); }

    long LogCount (const std::string& text) const { return CountInFile (LogFile(), text); }

    OfflineUserFolder home;
    InstalledResources resources;
};
} // namespace

TEST_F (HostResources, TwoInstancesWithTheInstalledPackPlayAndEachOpensTheLogWithItsBanner)
{
    ASSERT_TRUE (resources.InstallPack (BuiltPack()));
    DescribedHost host;
    const auto bannersBefore = LogCount (banner);
    auto first = host.Create();
    auto second = host.Create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_GT (OutputPeak (*first), 0.05f);
    EXPECT_GT (OutputPeak (*second), 0.05f);
    EXPECT_EQ (LogCount (banner) - bannersBefore, 2) << LogFile().loadFileAsString();
    EXPECT_EQ (LogCount ("Fatal error"), 0) << LogFile().loadFileAsString();
}

TEST_F (HostResources, MissingPackMutesTheFirstInstanceAndIsLoggedOnceWhileTheSecondSharesTheEmptyCache)
{
    ASSERT_TRUE (resources.RemovePack());
    DescribedHost host;
    const auto before = LogCount ("Fatal error 2");
    auto first = host.Create();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (OutputPeak (*first), 0.0f);
    EXPECT_EQ (LogCount ("Fatal error 2: Reinstall - broken resource file") - before, 1) << LogFile().loadFileAsString();

    // The cache the first instance made (three empty sets) is shared: the second instance
    // does not try the pack again, so it is not muted and nothing more is logged.
    auto second = host.Create();
    ASSERT_NE (second, nullptr);
    EXPECT_GT (OutputPeak (*second), 0.05f);
    EXPECT_EQ (LogCount ("Fatal error 2") - before, 1);

    // With every instance gone the cache is emptied, so the next one tries (and fails) again.
    first.reset();
    second.reset();
    auto third = host.Create();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (OutputPeak (*third), 0.0f);
    EXPECT_EQ (LogCount ("Fatal error 2") - before, 2);
}

namespace
{
/** Makes and plays an instance over the damaged pack and ends it; what differed from what
    the damage asks for, or nothing. */
std::string PlayOverDamagedPack (const damaged_packs::case_t& damage)
{
    OfflineUserFolder home;
    InstalledResources resources;
    // Describing the plug-in makes an instance of its own: without the data folder it skips
    // the pack (and logs error 4), so the pack is decoded once, by the instance under test.
    if (! resources.Usable() || ! resources.HideFolder())
        return "cannot hide the private /opt's data folder";
    DescribedHost host;
    if (! resources.ShowFolder() || ! damaged_packs::WritePack (resources.pack, damage.make (BuiltPack())))
        return "cannot install the damaged pack in the private /opt";

    const auto log = home.DataFolder().getChildFile ("zelth.log");
    const std::string fatal = "Fatal error", fatal2 = "Fatal error 2: Reinstall - broken resource file",
                      fatal3 = "Fatal error 3: Reinstall - can't find image";
    std::map<std::string, long> before;
    for (const auto& text : { fatal, fatal2, fatal3 })
        before[text] = CountInFile (log, text);
    auto instance = host.Create();
    if (instance == nullptr)
        return "no instance";
    const float peak = OutputPeak (*instance);
    instance.reset();

    // One line for the damaged pack; the display resolution choice, which looks up every
    // set's "ui" picture, adds one more when a "ui" picture is among the damaged entries.
    const bool broken = damage.unreadable || ! damage.damaged.empty();
    const bool uiLost = std::any_of (damage.damaged.begin(), damage.damaged.end(),
                                     [] (const std::string& path) { return path.ends_with ("/ui.png"); });
    std::ostringstream differences;
    const auto logged = [&] (const std::string& text) { return CountInFile (log, text) - before[text]; };
    if (logged (fatal2) != (broken ? 1 : 0))
        differences << logged (fatal2) << " lines of error 2; ";
    if (logged (fatal3) != (uiLost ? 1 : 0))
        differences << logged (fatal3) << " lines of error 3; ";
    if (logged (fatal) != (broken ? 1 : 0) + (uiLost ? 1 : 0))
        differences << logged (fatal) << " fatal error lines in all; ";
    if ((peak == 0.0f) != broken)
        differences << "output peak " << peak << "; ";
    if (! differences.str().empty())
        differences << "the log:\n" << log.loadFileAsString();
    return differences.str();
}

/** In the child process of a death test: the case, then an exit that says how it went. */
[[noreturn]] void PlayOverDamagedPackAndExit (const damaged_packs::case_t& damage)
{
    const auto differences = PlayOverDamagedPack (damage);
    std::cerr << differences << std::flush;
    // Without running static destructors or the leak check at exit: threads of the loaded
    // module still run (LeakSanitizer's check at exit crashed on them).
    std::_Exit (differences.empty() ? 0 : 1);
}
} // namespace

TEST (HostDamagedPacks, EveryDamagedPackLeavesTheHostRunningAndIsLoggedOnce)
{
    ASSERT_TRUE (BuiltPack().existsAsFile()) << "build the zelth_image_pack target";
    // Each case in a new run of this program, so that a crash fails that case alone.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const auto& damage : damaged_packs::Cases (damaged_packs::Paths (BuiltPack())))
    {
        SCOPED_TRACE (damage.name);
        EXPECT_EXIT (PlayOverDamagedPackAndExit (damage), ::testing::ExitedWithCode (0), "");
    }
}
