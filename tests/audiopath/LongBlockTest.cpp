// Host blocks longer than the block size announced at prepare: the audio thread meets no
// page that the system has yet to provide, and the output is what the same audio gives in
// blocks of the announced size.
#include "ProcessorFixture.h"
#include "Sanitizers.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int prepared_size = 256;
constexpr int long_size = 16384;

/** Minor page faults the calling thread has taken so far. */
long ThreadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Everything on: chorus, grit, a mode between the models and the reverb. */
void PrepareWithEverythingOn (TestableProcessor& p, int quality)
{
    settings_set_quality (nullptr, quality);
    p.PrepareLikeHost (48000, prepared_size);
    p.SetParameter ("chorus.mix", 70.0f);
    p.SetParameter ("chorus.grit", 40.0f);
    p.SetParameter ("chorus.mode", 0.6f);
    p.SetParameter ("reverb.mix", 50.0f);
}

/** Uses 64 KiB of the calling thread's stack, as a host's audio thread has long since done
    by the time a long block comes: how deep the stages reach depends on their state. */
[[gnu::noinline]] void UseStack()
{
    volatile char probe[64 * 1024];
    for (size_t i = 0; i < sizeof (probe); i += 256)
        probe[i] = 0;
}

/** A sanitizer's own memory (the shadow of what the block touches, the frames it moves off
    the stack) takes page faults of its own: there, the count says nothing about ours. */
void ExpectNoFaults (long faults)
{
    if (sanitizers::CheckLimit ("no page faults in a long block"))
        EXPECT_EQ (faults, 0);
}

struct long_block_t
{
    juce::AudioBuffer<float> output;
    long faults = 0;
};

/** One host block of `length` frames of the test signal from `position`, its page faults counted. */
long_block_t RunLong (TestableProcessor& p, int64_t position, int length)
{
    long_block_t result { juce::AudioBuffer<float> (2, length) };
    FillSignal (result.output, position); // the host's buffer: written, so its pages are there
    UseStack();
    const long before = ThreadMinorFaults();
    p.Process (result.output);
    result.faults = ThreadMinorFaults() - before;
    return result;
}

/** The same frames in blocks of the prepared size. */
juce::AudioBuffer<float> RunInPreparedBlocks (TestableProcessor& p, int64_t position, int length)
{
    juce::AudioBuffer<float> out (2, length);
    juce::AudioBuffer<float> block (2, prepared_size);
    for (int start = 0; start < length; start += prepared_size)
    {
        FillSignal (block, position + start);
        p.Process (block);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, prepared_size);
    }
    return out;
}

/** Where two outputs first differ, or -1 when they are the same bit for bit. */
int FirstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int j = 0; j < a.getNumSamples(); ++j)
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c, j), b.getReadPointer (c, j), sizeof (float)) != 0)
                return j;
    return -1;
}

class LongBlock : public ProcessorTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // Large blocks straight from the system, as in a host whose heap never held one of
        // their size: an earlier test's freed buffers would otherwise come back already touched.
        mallopt (M_MMAP_THRESHOLD, 128 * 1024);
        ProcessorTest::SetUp();
        twin = std::make_unique<TestableProcessor>();
        twin->GetErrors().Clear();
        for (auto* p : { processor.get(), twin.get() })
            PrepareWithEverythingOn (*p, GetParam());

        // Both have played the prepared size through every path: processing, a bypass
        // change each way and steady bypass; the processor from where its long blocks come,
        // so its stack is as deep as it will be then, as a host's audio callback is.
        for (bool bypass : { false, true, true, false, false })
        {
            processor->SetBypass (bypass);
            twin->SetBypass (bypass);
            RunLong (*processor, position, prepared_size);
            RunInPreparedBlocks (*twin, position, prepared_size);
            position += prepared_size;
        }
    }

    /** The long block into the processor, the same audio in prepared-size blocks into the twin. */
    void ExpectSameAsPreparedBlocks (const char* what)
    {
        SCOPED_TRACE (what);
        const auto whole = RunLong (*processor, position, long_size);
        const auto pieces = RunInPreparedBlocks (*twin, position, long_size);
        position += long_size;
        ExpectNoFaults (whole.faults);
        EXPECT_EQ (FirstDifference (whole.output, pieces), -1);
        EXPECT_EQ (processor->GetErrors().Get(), 0);
    }

    std::unique_ptr<TestableProcessor> twin;
    int64_t position = 0;
};
} // namespace

TEST_P (LongBlock, ProcessingFaultsNoPageAndEqualsPreparedSizeBlocks)
{
    ExpectSameAsPreparedBlocks ("processing");
    ExpectSameAsPreparedBlocks ("processing, again");
}

TEST_P (LongBlock, SteadyBypassFaultsNoPageAndEqualsPreparedSizeBlocks)
{
    processor->SetBypass (true);
    twin->SetBypass (true);
    RunLong (*processor, position, prepared_size);
    RunInPreparedBlocks (*twin, position, prepared_size);
    RunLong (*processor, position + prepared_size, prepared_size);
    RunInPreparedBlocks (*twin, position + prepared_size, prepared_size);
    position += 2 * prepared_size;
    ExpectSameAsPreparedBlocks ("steady bypass");
}

TEST_P (LongBlock, ABypassChangeOnALongBlockFaultsNoPage)
{
    // The cross-fade spans the whole host block, so only the pages are compared here.
    for (bool bypass : { true, false, true })
    {
        SCOPED_TRACE (bypass ? "entering bypass" : "leaving bypass");
        processor->SetBypass (bypass);
        const auto change = RunLong (*processor, position, long_size);
        position += long_size;
        ExpectNoFaults (change.faults);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < long_size; ++j)
                ASSERT_TRUE (std::isfinite (change.output.getSample (c, j))) << c << ", " << j;
        EXPECT_EQ (processor->GetErrors().Get(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Qualities, LongBlock, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& info) { return "quality_" + std::to_string (info.param); });
