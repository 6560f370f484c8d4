#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include "SystemCallCounter.h"

#include <cmath>
#include <iostream>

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
