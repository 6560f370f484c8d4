// Clearing a mute: the first block processed afterwards starts every stage from silence, so
// what the stages held from the fault does not trip the output check again.
#include "LogCapture.h"
#include "ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int block_size = 256;
constexpr double rate = 48000.0;

/** Plays `seconds` of audio from `sample` in blocks; returns the largest output magnitude
    (infinite when any sample is not finite). */
float Play (TestableProcessor& p, double seconds, const std::function<float (int channel, int64_t index)>& sample, int64_t& position)
{
    float peak = 0.0f;
    juce::AudioBuffer<float> buffer (2, block_size);
    const auto end = position + static_cast<int64_t> (seconds * rate);
    for (; position < end; position += block_size)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < block_size; ++j)
                buffer.setSample (c, j, sample (c, position + j));
        p.Process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < block_size; ++j)
            {
                const float y = buffer.getSample (c, j);
                peak = std::isfinite (y) ? std::max (peak, std::abs (y)) : std::numeric_limits<float>::infinity();
            }
    }
    return peak;
}

float QuietSine (int channel, int64_t index)
{
    return 0.01f * std::sin (0.05f * static_cast<float> (index) + 0.5f * static_cast<float> (channel)); // -40 dBFS
}
} // namespace

class ErrorRecovery : public ProcessorTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (ErrorRecovery, ClearingTheMuteAfterALoudBurstPlaysQuietInputQuietly)
{
    settings_set_quality (nullptr, GetParam());
    processor->PrepareLikeHost (rate, block_size);
    processor->SetParameter ("chorus.mix", 60.0f);
    processor->SetParameter ("chorus.grit", 30.0f);
    processor->SetParameter ("chorus.mode", 0.5f);
    processor->SetParameter ("reverb.mix", 60.0f);
    LogCapture log;

    int64_t position = 0;
    EXPECT_LT (Play (*processor, 0.5, QuietSine, position), 0.1f);

    // Half a second of noise 40 dB above full scale.
    juce::Random random (7);
    Play (*processor, 0.5, [&] (int, int64_t) { return 100.0f * (2.0f * random.nextFloat() - 1.0f); }, position);
    ASSERT_EQ (processor->GetErrors().Get(), quillarbor::Errors::output_too_loud);

    // Quiet again; the user turns the chorus down while muted and then clears the mute.
    EXPECT_EQ (Play (*processor, 0.2, QuietSine, position), 0.0f);
    processor->SetParameter ("chorus.mix", 20.0f);
    processor->GetErrors().Clear();

    juce::AudioBuffer<float> first (2, block_size);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < block_size; ++j)
            first.setSample (c, j, QuietSine (c, position + j));
    processor->Process (first);
    position += block_size;
    // The smoothed parameters start at their targets, as at a playback start.
    EXPECT_FLOAT_EQ (processor->GetSmoothedParams().chorus_mix, 0.2f);
    EXPECT_LT (first.getMagnitude (0, block_size), 0.1f);

    EXPECT_LT (Play (*processor, 1.0, QuietSine, position), 0.1f);
    EXPECT_EQ (processor->GetErrors().Get(), 0);
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 6: Output exceeds +24dBfs", "Clearing errors" }));
}

INSTANTIATE_TEST_SUITE_P (Qualities, ErrorRecovery, ::testing::Values (0, 1, 2),
                          [] (const ::testing::TestParamInfo<int>& info) { return "quality_" + std::to_string (info.param); });
