#include "AllocationCounter.h"
#include "LogCapture.h"
#include "ProcessorFixture.h"
#include "SystemCallCounter.h"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{
/** Proves that the counters see what they are meant to see. */
TEST (RealtimeSafety, TheCountersNoticeLocksFilesAndAllocations)
{
    TempFolder folder;
    juce::CriticalSection lock;
    system_call_counter::Start();
    {
        const juce::ScopedLock sl (lock);
    }
    (void) folder.Get().getChildFile ("x").existsAsFile();
    folder.Get().getChildFile ("y.txt").replaceWithText ("y");
    juce::HeapBlock<float> samples (64); // JUCE's buffers take memory with malloc, not new
    const auto counts = system_call_counter::Stop();
    EXPECT_GE (counts.locks, 1u);
    EXPECT_GE (counts.file_calls, 2u);
    EXPECT_GE (counts.heap_calls, 1u);

    ScopedAllocationCount allocations;
    int* volatile p = new int (3); // volatile: the pair may not be optimised away
    delete p;
    EXPECT_EQ (allocations.Stop(), 1u);
}
} // namespace

/** After prepare the block function takes no memory, no lock and no file, whatever the
    parameters and the bypass do, as long as the transport does not start. */
TEST_F (ProcessorTest, TheBlockFunctionAllocatesLocksAndTouchesNothingAfterPrepare)
{
    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "quality " << quality);
        Rebuild();
        TestPlayHead head;
        head.playing = true;
        processor->setPlayHead (&head);
        settings_set_quality (nullptr, quality);
        processor->PrepareLikeHost (48000, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        FillSignal (buffer, 0);
        processor->Process (buffer); // the playback start, where file work is allowed

        std::size_t allocations = 0;
        system_call_counter::Counts calls;
        for (int b = 1; b < 600; ++b)
        {
            // Automation and bypass changes come from outside the audio callback.
            const float phase = static_cast<float> (b) * 0.05f;
            processor->SetParameter ("chorus.mix", 50.0f + 50.0f * std::sin (phase));
            processor->SetParameter ("chorus.mode", 0.5f + 0.5f * std::sin (phase * 1.3f));
            processor->SetParameter ("chorus.grit", 50.0f + 50.0f * std::sin (phase * 0.7f));
            processor->SetParameter ("chorus.tone", 50.0f + 50.0f * std::sin (phase * 0.3f));
            processor->SetParameter ("reverb.mix", 50.0f + 50.0f * std::sin (phase * 0.9f));
            processor->SetParameter ("chorus.invertedmono", (b / 37) % 2 == 0 ? 0.0f : 1.0f);
            processor->SetBypass ((b / 23) % 2 == 1);
            FillSignal (buffer, int64_t { b } * 512);
            const int length = b % 5 == 0 ? 17 : 512; // hosts send short blocks too

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
            ScopedAllocationCount counter;
            system_call_counter::Start();
            processor->Process (view);
            const auto c = system_call_counter::Stop();
            allocations += counter.Stop();
            calls.locks += c.locks;
            calls.file_calls += c.file_calls;
            calls.heap_calls += c.heap_calls;
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (calls.locks, 0u);
        EXPECT_EQ (calls.file_calls, 0u);
        EXPECT_EQ (calls.heap_calls, 0u);
        EXPECT_EQ (processor->GetErrors().Get(), 0);
    }
}

/** A playback start with nothing changed since the host's prepare (same rate, block size
    and settings file): the block function's own prepare finds the settings file as it was
    and plans nothing, so it takes no memory and no lock, and looks at the file without
    reading it. */
TEST_F (ProcessorTest, APlaybackStartWithNothingChangedTakesNoMemoryNoLockAndDoesNotReadTheSettings)
{
    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "quality " << quality);
        Rebuild();
        TestPlayHead head;
        processor->setPlayHead (&head);
        settings_set_quality (nullptr, quality);
        processor->PrepareLikeHost (48000, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < 4; ++b)
        {
            FillSignal (buffer, int64_t { b } * 512);
            processor->Process (buffer); // stopped: no playback start yet
        }

        head.playing = true;
        FillSignal (buffer, 4 * 512);
        ScopedAllocationCount counter;
        system_call_counter::Start();
        processor->Process (buffer);
        const auto calls = system_call_counter::Stop();
        const auto allocations = counter.Stop();
        std::cout << "playback start, quality " << quality << ": " << allocations << " operator new, " << calls.heap_calls
                  << " heap calls, " << calls.locks << " locks, " << calls.file_calls << " file calls\n";
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (calls.heap_calls, 0u);
        EXPECT_EQ (calls.locks, 0u);
        EXPECT_LE (calls.file_calls, 1u); // one look at the file's size and time
        EXPECT_EQ (processor->GetErrors().Get(), 0);
    }
}

/** A playback start while the settings file is missing, as it was at the last look: no folder
    where it could be written (a regular file where the plug-in's folder and JUCE's fallback
    folder should be), or deleted while the host runs and already found missing by an earlier
    start. Nothing changed, so the start parses nothing, takes no memory and no lock, logs and
    writes nothing and raises nothing: it only looks for the file. The host's next prepare, off
    the audio thread, tries to write the defaults again. */
TEST_F (ProcessorTest, APlaybackStartWithTheSettingsFileStillMissingTakesNoMemoryAndWritesNothing)
{
    struct Case
    {
        const char* what;
        bool foldersUnusable; // else: the file is deleted after the host's prepare
    };
    for (const auto& c : { Case { "deleted while the host runs", false }, Case { "no folder for it", true } })
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (WriteSettingsFile (user, { { "update_check", 0 } })); // the instance makes no update check
        Rebuild();
        TestPlayHead head;
        processor->setPlayHead (&head);
        const auto pluginFolder = user.Get().getChildFile ("quillarbor");
        const auto fallbackFolder = user.Home().getChildFile (".zelth");
        const auto file = user.DataFolder().getChildFile ("zelth.xml");
        if (c.foldersUnusable)
        {
            ASSERT_TRUE (pluginFolder.deleteRecursively());
            ASSERT_TRUE (pluginFolder.create());
            ASSERT_TRUE (fallbackFolder.create());
        }
        processor->PrepareLikeHost (48000, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        int64_t position = 0;
        const auto play = [&] (bool playing)
        {
            head.playing = playing;
            FillSignal (buffer, position);
            position += 512;
            processor->Process (buffer);
        };
        play (false);
        if (! c.foldersUnusable)
        {
            ASSERT_TRUE (file.deleteFile());
            play (true); // the start that finds it gone, where reading is allowed
            play (false);
        }
        processor->GetErrors().Clear();

        LogCapture log;
        ScopedAllocationCount counter;
        system_call_counter::Start();
        play (true);
        const auto calls = system_call_counter::Stop();
        const auto allocations = counter.Stop();
        std::cout << "playback start, settings file " << c.what << ": " << allocations << " operator new, " << calls.heap_calls
                  << " heap calls, " << calls.locks << " locks, " << calls.file_calls << " file calls\n";
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (calls.heap_calls, 0u);
        EXPECT_EQ (calls.locks, 0u);
        EXPECT_LE (calls.file_calls, 1u); // one look for the file
        EXPECT_EQ (log.lines, std::vector<std::string> {});
        EXPECT_EQ (processor->GetErrors().Get(), 0);
        EXPECT_FALSE (file.exists());

        if (! c.foldersUnusable)
        {
            // A file that appears is read at the next start.
            settings_set_quality (nullptr, 2);
            play (false);
            play (true);
            EXPECT_EQ (processor->cached_quality, 2);
        }

        // Off the audio thread a read writes the missing keys where it can, as at a first run.
        processor->PrepareLikeHost (48000, 512);
        if (c.foldersUnusable)
        {
            EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::data_not_writable);
            EXPECT_TRUE (pluginFolder.existsAsFile());
            EXPECT_TRUE (fallbackFolder.existsAsFile());
            ASSERT_TRUE (pluginFolder.deleteFile());
            ASSERT_TRUE (fallbackFolder.deleteFile());
        }
        else
        {
            EXPECT_TRUE (file.loadFileAsString().contains ("gfx_60fps"));
        }
    }
}
