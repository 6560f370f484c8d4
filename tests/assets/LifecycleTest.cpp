#include "processor/resources/Assets.h"
#include "processor/resources/DataFolders.h"
#include "processor/resources/LoggerKeeper.h"
#include "processor/Processor.h"
#include "processor/ZelthAudioProcessor.h"

#include "InstalledResources.h"
#include "LogCapture.h"
#include "PackFiles.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

using quillarbor::instance_count;
using quillarbor::shared_assets;

namespace
{
const std::string banner_stars (58, '*');

/** The product's processor with the cached prepare values in view. */
struct ProbedProcessor : ZelthAudioProcessor
{
    using quillarbor::Processor::cached_host_rate;
    using quillarbor::Processor::cached_processing_rate;
    using quillarbor::Processor::cached_quality;
    using quillarbor::Processor::cached_block_size;
};

struct Lifecycle : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (instance_count.load(), 0);
        ASSERT_TRUE (shared_assets.empty());
        ASSERT_USABLE (resources);
        ASSERT_TRUE (pack_files::BuiltPack().existsAsFile());
        ASSERT_TRUE (resources.InstallPack (pack_files::BuiltPack()));
    }

    void TearDown() override
    {
        EXPECT_EQ (instance_count.load(), 0);
        EXPECT_TRUE (shared_assets.empty());
    }

    juce::File LogFile() const { return log_file_path (nullptr); }

    long LogCount (const std::string& text) const { return CountInFile (LogFile(), text); }

    const void* PixelsOfUi (int resolution) const
    {
        const juce::Image::BitmapData data (shared_assets.at (resolution).images.at ("ui"), juce::Image::BitmapData::readOnly);
        return data.data;
    }

    OfflineUserFolder home;
    InstalledResources resources;
};
} // namespace

TEST_F (Lifecycle, FirstInstanceLoadsTheCacheLaterOnesShareItAndTheLastEmptiesIt)
{
    auto first = std::make_unique<ZelthAudioProcessor>();
    EXPECT_TRUE (first->IsPrimary());
    EXPECT_EQ (first->GetErrors().Get(), 0);
    EXPECT_EQ (instance_count.load(), 1);
    ASSERT_EQ (shared_assets.size(), 3u);
    for (const auto& [resolution, set] : shared_assets)
        EXPECT_EQ (set.images.size(), 7u) << resolution;
    const void* pixels = PixelsOfUi (1);

    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_FALSE (second->IsPrimary());
    EXPECT_EQ (second->GetErrors().Get(), 0);
    EXPECT_EQ (instance_count.load(), 2);
    EXPECT_EQ (PixelsOfUi (1), pixels) << "the second instance must not decode the pack again";

    first.reset(); // not the last: the cache stays
    EXPECT_EQ (instance_count.load(), 1);
    ASSERT_EQ (shared_assets.size(), 3u);
    EXPECT_EQ (PixelsOfUi (1), pixels);

    second.reset();
    EXPECT_EQ (instance_count.load(), 0);
    EXPECT_TRUE (shared_assets.empty());

    auto third = std::make_unique<ZelthAudioProcessor>();
    EXPECT_TRUE (third->IsPrimary());
    EXPECT_EQ (shared_assets.size(), 3u);
}

TEST_F (Lifecycle, EveryInstanceMeasuresTheThreeUiSizes)
{
    auto a = std::make_unique<ZelthAudioProcessor>();
    auto b = std::make_unique<ZelthAudioProcessor>();
    for (auto* p : { a.get(), b.get() })
    {
        const auto& record = p->GetResolution();
        ASSERT_EQ (record.ui_sizes.size(), 3u);
        EXPECT_EQ (record.ui_sizes.at (0).width, 432.0f);
        EXPECT_EQ (record.ui_sizes.at (1).height, 1080.0f);
        EXPECT_EQ (record.ui_sizes.at (2).width, 1296.0f);
        EXPECT_GT (record.scale, 0.0f);
    }
}

TEST_F (Lifecycle, MissingPackMutesTheFirstInstanceWithErrorTwoLoggedOnce)
{
    ASSERT_TRUE (resources.RemovePack());
    auto first = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (first->GetErrors().Get(), quillarbor::Errors::broken_resource_file);
    EXPECT_EQ (LogCount ("Fatal error 2: Reinstall - broken resource file"), 1);

    // The three sets exist, empty, so the next instance does not try again.
    ASSERT_EQ (shared_assets.size(), 3u);
    for (const auto& [resolution, set] : shared_assets)
        EXPECT_TRUE (set.images.empty());
    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (second->GetErrors().Get(), 0);
    EXPECT_EQ (LogCount ("Fatal error 2"), 1);
    EXPECT_EQ (second->GetResolution().ui_sizes.at (1).width, 64.0f); // the placeholder
}

TEST_F (Lifecycle, MissingResourcesFolderLeavesTheCacheEmptyForALaterInstanceToFill)
{
    ASSERT_TRUE (resources.HideFolder());
    auto first = std::make_unique<ZelthAudioProcessor>();
    EXPECT_TRUE (shared_assets.empty());
    EXPECT_TRUE (first->GetResolution().ui_sizes.empty());
    EXPECT_EQ (first->GetResolution().resolution, 0);
    const int raised = first->GetErrors().Get();

    ASSERT_TRUE (resources.ShowFolder());
    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_FALSE (second->IsPrimary());
    ASSERT_EQ (shared_assets.size(), 3u);
    EXPECT_EQ (shared_assets.at (2).images.size(), 7u);
    EXPECT_EQ (second->GetErrors().Get(), 0);
    EXPECT_EQ (raised, quillarbor::Errors::resources_not_readable);
}

TEST_F (Lifecycle, ErrorRaisedBeforeTheFirstLoggerExistsReachesItsLogFile)
{
    // Raised while the preset path is built, before the instance installs its logger.
    ASSERT_TRUE (resources.HideFolder());
    ASSERT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);
    auto first = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (first->GetErrors().Get(), quillarbor::Errors::resources_not_readable);

    const auto log = LogFile().loadFileAsString().toStdString();
    const auto bannerAt = log.find (banner_stars);
    const auto lineAt = log.find ("Fatal error 4: Reinstall - resources not readable");
    ASSERT_NE (lineAt, std::string::npos) << log;
    EXPECT_GT (lineAt, bannerAt);
    EXPECT_EQ (LogCount ("Fatal error 4"), 1);
}

TEST (LoggerKeeper, LinesWrittenWithoutACurrentLoggerWaitForTheNextInstalledOne)
{
    TempFolder folder;
    ASSERT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);
    quillarbor::LoggerKeeper::HoldEarlyLines();
    juce::Logger::writeToLog ("Couldn't create missing folder /nowhere");
    juce::Logger::writeToLog ("Fatal error 5: Contact support - data not writable");

    const auto file = folder.Get().getChildFile ("early.log");
    auto& logger = quillarbor::LoggerKeeper::Keep (std::make_unique<juce::FileLogger> (file, "", 128 * 1024));
    quillarbor::LoggerKeeper::Install (logger);
    EXPECT_EQ (quillarbor::LoggerKeeper::Current(), &logger);
    quillarbor::LoggerKeeper::Remove();
    EXPECT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);

    const auto text = file.loadFileAsString().toStdString();
    const auto banner = text.find (banner_stars);
    const auto first = text.find ("Couldn't create missing folder /nowhere\r\n");
    const auto second = text.find ("Fatal error 5: Contact support - data not writable\r\n");
    ASSERT_NE (first, std::string::npos) << text;
    EXPECT_LT (banner, first);
    EXPECT_LT (first, second);

    // With a logger already current (a sibling's or the host's), lines go there as before.
    LogCapture capture;
    quillarbor::LoggerKeeper::HoldEarlyLines();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &capture);
}

TEST (LoggerKeeper, LinesArrivingWhileTheHeldOnesAreWrittenGoToThatLogAndNeverToALaterOne)
{
    // A sibling's audio thread keeps logging while instances are built without a current
    // logger: the held lines and every later one belong to the new instance's log, in order,
    // and none may wait behind to surface in a log opened later.
    TempFolder folder;
    ASSERT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);

    std::atomic<int> written { 0 };
    std::atomic<bool> writing { false }, idle { true }, stop { false };
    std::thread writer ([&]
    {
        while (! stop.load())
        {
            idle = ! writing.load();
            if (idle.load())
            {
                std::this_thread::yield();
                continue;
            }
            juce::Logger::writeToLog (fmt::format ("sibling line {}", written.load()));
            ++written;
        }
    });

    auto numbersIn = [] (const juce::File& log)
    {
        std::vector<int> numbers;
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("sibling line "))
                numbers.push_back (line.fromFirstOccurrenceOf ("sibling line ", false, false).getIntValue());
        return numbers;
    };

    constexpr int rounds = 6;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        quillarbor::LoggerKeeper::HoldEarlyLines();
        const int before = written.load();
        writing = true;
        while (written.load() < before + 400) // more than the holder keeps
            std::this_thread::yield();

        const auto log = folder.Get().getChildFile ("round" + std::to_string (round) + ".log");
        quillarbor::LoggerKeeper::Install (quillarbor::LoggerKeeper::Keep (std::make_unique<juce::FileLogger> (log, "", 128 * 1024)));
        const int installedAt = written.load();
        while (written.load() < installedAt + 50)
            std::this_thread::yield();
        writing = false;
        while (! idle.load())
            std::this_thread::yield();
        quillarbor::LoggerKeeper::Remove();

        // The held lines, then every line from the switch on: numbers of this round only,
        // rising, up to the last one written.
        const auto numbers = numbersIn (log);
        ASSERT_FALSE (numbers.empty());
        EXPECT_GE (numbers.front(), before) << "a line of an earlier round surfaced here";
        EXPECT_TRUE (std::is_sorted (numbers.begin(), numbers.end()));
        EXPECT_EQ (numbers.back(), written.load() - 1) << "the last line written reached the log";
    }
    stop = true;
    writer.join();
}

TEST_F (Lifecycle, DestroyingAnInstanceNeverFreesALoggerAnotherThreadMayBeWritingThrough)
{
    auto sibling = std::make_unique<ZelthAudioProcessor>();
    const auto keptBefore = quillarbor::LoggerKeeper::KeptCount();

    // A sibling's audio thread keeps raising faults (each change of code logs a line) while
    // instances come and go on this thread, each installing and removing the current logger.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            sibling->GetErrors().Raise (i % 2 == 0 ? 6 : 1);
    });
    juce::FileLogger* lastInstalled = nullptr;
    for (int i = 0; i < 20; ++i)
    {
        auto passing = std::make_unique<ZelthAudioProcessor>();
        lastInstalled = quillarbor::LoggerKeeper::Current();
        passing.reset();
    }
    stop = true;
    audio.join();

    EXPECT_EQ (quillarbor::LoggerKeeper::KeptCount(), keptBefore + 20);
    EXPECT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);

    // The logger of an instance that is gone still works, so a late writer is harmless.
    ASSERT_NE (lastInstalled, nullptr);
    lastInstalled->logMessage ("written after its instance was destroyed");
    EXPECT_EQ (LogCount ("written after its instance was destroyed"), 1);
}

TEST_F (Lifecycle, DestroyingAnInstanceRemovesTheCurrentLoggerForItsSiblingsToo)
{
    auto a = std::make_unique<ZelthAudioProcessor>();
    auto b = std::make_unique<ZelthAudioProcessor>();
    b.reset();
    a->GetErrors().Raise (quillarbor::Errors::output_too_loud);
    EXPECT_EQ (LogCount ("Fatal error 6"), 0);
    EXPECT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);

    // The next instance installs its logger again.
    auto c = std::make_unique<ZelthAudioProcessor>();
    a->GetErrors().Raise (quillarbor::Errors::unsupported_io);
    EXPECT_EQ (LogCount ("Fatal error 1: Unsupported IO configuration"), 1);
}

TEST_F (Lifecycle, InstancesTakingAndGivingUpTheLogNeverChangeJucesCurrentLogger)
{
    // Any thread that logs (a sibling's audio thread raising an error) reads JUCE's current
    // logger, a plain pointer, without a lock: once the first instance has installed it, the
    // instances that come and go change only which log file it writes to.
    auto first = std::make_unique<ZelthAudioProcessor>();
    auto* const installed = juce::Logger::getCurrentLogger();
    ASSERT_NE (installed, nullptr);
    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);
    second.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);
    first.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);
    EXPECT_EQ (quillarbor::LoggerKeeper::Current(), nullptr);
    auto third = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);

    // And it still writes where the instances' logs were: the newest instance's file.
    third->GetErrors().Raise (quillarbor::Errors::output_too_loud);
    EXPECT_EQ (LogCount ("Fatal error 6"), 1);
}

TEST_F (Lifecycle, InstancesComingAndGoingOnSeveralThreads)
{
    // A first start: the instances of all threads create the per-user folder at once. With no
    // settings yet the update check is on; in the test program's network namespace its fetch
    // fails at once, without leaving the machine.
    ASSERT_TRUE (home.DataFolder().deleteRecursively());
    ASSERT_FALSE (home.DataFolder().exists());
    constexpr int threads = 4, rounds = 12;
    std::atomic<int> failures { 0 };
    std::atomic<int> primaries { 0 };
    std::mutex reportMutex;
    std::vector<std::string> reports;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            for (int round = 0; round < rounds; ++round)
            {
                auto a = std::make_unique<ZelthAudioProcessor>();
                auto b = std::make_unique<ZelthAudioProcessor>();
                for (auto* p : { a.get(), b.get() })
                {
                    primaries += p->IsPrimary() ? 1 : 0;
                    // While an instance lives the cache is whole and nobody changes it.
                    const bool sound = p->GetErrors().Get() == 0 && shared_assets.size() == 3
                                       && shared_assets.at (1).images.size() == 7
                                       && p->GetResolution().ui_sizes.size() == 3 && instance_count.load() >= 1;
                    if (! sound)
                    {
                        ++failures;
                        const std::lock_guard<std::mutex> lock (reportMutex);
                        reports.push_back (fmt::format ("error {}, sets {}, ui sizes {}", p->GetErrors().Get(),
                                                        shared_assets.size(), p->GetResolution().ui_sizes.size()));
                    }
                }
                // Destroy in both orders.
                if ((round + t) % 2 == 0)
                    a.reset();
                b.reset();
            }
        });
    for (auto& w : workers)
        w.join();

    EXPECT_EQ (failures.load(), 0) << (reports.empty() ? std::string() : reports.front());
    EXPECT_GE (primaries.load(), 1);
    EXPECT_EQ (instance_count.load(), 0);
    EXPECT_TRUE (shared_assets.empty());
}

TEST_F (Lifecycle, LogFileIsTrimmedToItsLast128KilobytesAndGetsTheBanner)
{
    // 200 KB of numbered lines from an earlier session.
    std::string old;
    for (int i = 0; old.size() < 200 * 1024; ++i)
        old += fmt::format ("earlier line {:06d}\n", i);
    ASSERT_TRUE (LogFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (LogFile().isAChildOf (home.Home()));
    ASSERT_TRUE (LogFile().replaceWithText (old, false, false, nullptr));

    auto first = std::make_unique<ZelthAudioProcessor>();
    const auto text = LogFile().loadFileAsString().toStdString();
    const auto bannerAt = text.find ("\r\n" + banner_stars + "\r\n");
    ASSERT_NE (bannerAt, std::string::npos);

    // What is kept of the old log: its end, at most 128 KB, starting at a line break.
    const auto kept = text.substr (0, bannerAt);
    EXPECT_LE (kept.size(), 131072u);
    EXPECT_GT (kept.size(), 131072u - 32u);
    EXPECT_EQ (kept.front(), '\n');
    EXPECT_EQ (old.substr (old.size() - kept.size()), kept);

    // The banner: an empty line, 58 asterisks, the empty welcome line, the start time.
    const std::regex banner ("\r\n\\*{58}\r\n\r\nLog started: \\d{1,2} \\w{3} \\d{4} \\d{1,2}:\\d{2}:\\d{2}( ?[ap]m)?\r\n\r\n");
    EXPECT_TRUE (std::regex_match (text.substr (bannerAt), banner)) << text.substr (bannerAt);

    // A second instance trims again (the file is now just above 128 KB) and adds its banner.
    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (LogCount (banner_stars), 2);
    EXPECT_LE (LogFile().getSize(), 131072 + 128);
}

TEST_F (Lifecycle, FreshLogFileHoldsOnlyTheBanner)
{
    ASSERT_FALSE (LogFile().exists());
    auto first = std::make_unique<ZelthAudioProcessor>();
    const auto text = LogFile().loadFileAsString().toStdString();
    EXPECT_EQ (text.rfind ("\r\n" + banner_stars + "\r\n\r\nLog started: ", 0), 0u) << text;
    EXPECT_EQ (LogCount ("Fatal error"), 0);
}

TEST_F (Lifecycle, DiagnosticsBeforeAndAfterPrepare)
{
    auto probe = std::make_unique<ProbedProcessor>();
    const std::regex build ("plugin version: 0\\.9\\.82\nbuild date: [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d{2}:\\d{2}:\\d{2}\n([^]*)");
    std::smatch match;
    auto tail = [&] (const std::string& text)
    {
        EXPECT_TRUE (std::regex_match (text, match, build)) << text;
        return match.size() > 1 ? match[1].str() : std::string();
    };

    EXPECT_EQ (tail (probe->GetDiagnosticsText()),
               "active instances: 1\nsample rate (host): 0 \nsample rate (internal): 0\nprocessing mode: 99\nnominal blocksize: 0");

    auto sibling = std::make_unique<ZelthAudioProcessor>();
    EXPECT_NE (tail (probe->GetDiagnosticsText()).find ("active instances: 2\n"), std::string::npos);
    EXPECT_NE (sibling->GetDiagnosticsText().find ("active instances: 2\n"), std::string::npos);
    sibling.reset();

    probe->prepareToPlay (44100.5, 512);
    EXPECT_EQ (probe->cached_host_rate, 44100u);
    EXPECT_EQ (tail (probe->GetDiagnosticsText()),
               fmt::format ("active instances: 1\nsample rate (host): 44100 \nsample rate (internal): {}\nprocessing mode: {}\n"
                            "nominal blocksize: 512",
                            probe->cached_processing_rate, probe->cached_quality));

    // Quality 0 (a fresh settings file) doubles 44.1 kHz once.
    EXPECT_EQ (probe->cached_quality, 0);
    EXPECT_EQ (probe->cached_processing_rate, 88200u);
}
