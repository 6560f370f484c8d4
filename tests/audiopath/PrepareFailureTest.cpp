// A prepare whose plan cannot be made (here: no memory for its buffers) neither throws into
// the host nor leaves a half-made plan behind: the instance mutes with a log line, and a
// later prepare plans afresh.
#include "LogCapture.h"
#include "ProcessorFixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int block_size = 256;
// Buffers of a quarter of a billion samples per channel for each oversampling stage.
constexpr int impossible_block_size = 1 << 28;

/** Caps this process's address space at what it maps now plus a margin, for the scope:
    allocations beyond it fail at once, whatever the system's overcommit policy. */
class ScopedAddressSpaceCap
{
public:
    ScopedAddressSpaceCap()
    {
        getrlimit (RLIMIT_AS, &previous);
        std::ifstream statm ("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        rlimit capped = previous;
        capped.rlim_cur = static_cast<rlim_t> (pages) * static_cast<rlim_t> (sysconf (_SC_PAGESIZE)) + (rlim_t { 512 } << 20);
        applied = pages > 0 && setrlimit (RLIMIT_AS, &capped) == 0;
    }
    ~ScopedAddressSpaceCap() { setrlimit (RLIMIT_AS, &previous); }

    bool applied = false;

private:
    rlimit previous {};
};

bool IsSilent (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f;
}
} // namespace

class PrepareFailure : public ProcessorTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        processor->setPlayHead (&head);
        settings_set_quality (nullptr, GetParam());
        processor->PrepareLikeHost (48000, block_size);
        processor->SetParameter ("chorus.mix", 50.0f);
        processor->SetParameter ("reverb.mix", 30.0f);
        Run();
    }

    juce::AudioBuffer<float> Run()
    {
        juce::AudioBuffer<float> buffer (2, block_size);
        FillSignal (buffer, position);
        position += block_size;
        processor->Process (buffer);
        return buffer;
    }

    TestPlayHead head;
    int64_t position = 0;
};

TEST_P (PrepareFailure, APlaybackStartWhosePlanCannotBeMadeMutesWithALogLineInsteadOfThrowing)
{
    // The host stored a block size whose buffers cannot be had; the playback start plans for it.
    processor->setRateAndBufferSizeDetails (48000, impossible_block_size);
    head.playing = true;
    LogCapture log;
    juce::AudioBuffer<float> buffer (2, block_size);
    FillSignal (buffer, position);
    {
        ScopedAddressSpaceCap cap;
        ASSERT_TRUE (cap.applied);
        EXPECT_NO_THROW (processor->Process (buffer));
    }
    EXPECT_TRUE (IsSilent (buffer));
    EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::prepare_failed);
    ASSERT_EQ (log.lines.size(), 2u);
    EXPECT_EQ (log.lines[0].rfind ("Could not prepare for 48000 Hz and blocks of 268435456 samples: ", 0), 0u) << log.lines[0];
    EXPECT_EQ (log.lines[1], "Fatal error 7: unhandled error");

    // Nothing half-made is left: no plan, and the about page says so.
    EXPECT_EQ (processor->cached_quality, 99);
    EXPECT_NE (processor->GetDiagnosticsText().find ("processing mode: 99\nnominal blocksize: 0"), std::string::npos);
    EXPECT_TRUE (IsSilent (Run()));

    // The host prepares again with a size it can have, the user clears the mute, and the
    // instance plays as before, chorus and all.
    processor->PrepareLikeHost (48000, block_size);
    processor->GetErrors().Clear();
    EXPECT_EQ (processor->cached_quality, GetParam());
    EXPECT_EQ (processor->GetEnsembles().size(), 2u);
    for (int b = 0; b < 20; ++b)
    {
        const auto out = Run();
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < block_size; ++j)
                ASSERT_TRUE (std::isfinite (out.getSample (c, j)));
        if (b == 19)
            EXPECT_GT (out.getMagnitude (0, block_size), 0.01f);
    }
    EXPECT_EQ (processor->GetErrors().Get(), 0);
}

TEST_P (PrepareFailure, AHostPrepareWhosePlanCannotBeMadeDoesNotThrowEither)
{
    LogCapture log;
    {
        ScopedAddressSpaceCap cap;
        ASSERT_TRUE (cap.applied);
        EXPECT_NO_THROW (processor->PrepareLikeHost (48000, impossible_block_size));
    }
    EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::prepare_failed);
    EXPECT_TRUE (IsSilent (Run()));
    ASSERT_FALSE (log.lines.empty());
    EXPECT_EQ (log.lines.back(), "Fatal error 7: unhandled error");
}

INSTANTIATE_TEST_SUITE_P (Qualities, PrepareFailure, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& info) { return "quality_" + std::to_string (info.param); });
