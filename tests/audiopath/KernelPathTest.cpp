// The AVX2 build of the audio code against the SSE2 build, in one process: two processors fed
// the same blocks must give out the same bits, whatever the quality, layout and block size.
#include "ProcessorFixture.h"

#include "dsp/KernelPath.h"

#include <cstring>
#include <random>
#include <string>

namespace
{
using quillarbor::kernel_path_t;

struct path_case_t
{
    int quality;
    int ins, outs;
    int block;
};

/** Index of the first sample where the buffers differ in their bits, or -1. */
int FirstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (c, i), y = b.getSample (c, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0)
                return c * a.getNumSamples() + i;
        }
    return -1;
}

class KernelPaths : public ProcessorTest
{
protected:
    std::unique_ptr<TestableProcessor> Build (const path_case_t& c, kernel_path_t path)
    {
        settings_set_quality (nullptr, c.quality);
        auto processor = std::make_unique<TestableProcessor>();
        processor->GetErrors().Clear();
        processor->SetLayout (c.ins, c.outs);
        processor->PrepareLikeHost (48000.0, c.block);
        processor->UseKernelPath (path);
        processor->SetParameter ("chorus.mix", 100.0f);
        processor->SetParameter ("chorus.grit", 70.0f);
        processor->SetParameter ("reverb.mix", 100.0f);
        return processor;
    }
};
} // namespace

TEST_F (KernelPaths, WideAndNarrowBuildsGiveTheSameBits)
{
    if (! quillarbor::kernel_path_available (kernel_path_t::avx2))
        GTEST_SKIP() << "this processor has no AVX2";

    const path_case_t cases[] {
        { 0, 2, 2, 512 }, { 0, 2, 2, 32 }, { 1, 2, 2, 512 }, { 1, 2, 2, 37 }, { 0, 1, 2, 128 }, { 1, 1, 1, 64 }, { 2, 2, 2, 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("quality " + std::to_string (c.quality) + ", " + std::to_string (c.ins) + " in, " + std::to_string (c.outs)
                      + " out, " + std::to_string (c.block) + " frames");
        auto narrow = Build (c, kernel_path_t::sse2);
        auto wide = Build (c, kernel_path_t::avx2);
        ASSERT_EQ (wide->kernel_path, kernel_path_t::avx2);

        std::minstd_rand random (17);
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
        const int channels = std::max (c.ins, c.outs);
        juce::AudioBuffer<float> a (channels, c.block), b (channels, c.block);
        // Two seconds: the smoothing reaches its targets and the reverb's tail builds up;
        // a stretch of silence lets the oversampling filters' states snap to zero.
        for (int done = 0, blockIndex = 0; done < 96000; done += c.block, ++blockIndex)
        {
            const bool silent = done > 60000 && done < 70000;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < c.block; ++i)
                {
                    const float x = silent || ch >= c.ins ? 0.0f : noise (random);
                    a.setSample (ch, i, x);
                    b.setSample (ch, i, x);
                }
            narrow->Process (a);
            wide->Process (b);
            ASSERT_EQ (FirstDifference (a, b), -1) << "block " << blockIndex;
        }
        EXPECT_EQ (narrow->GetErrors().Get(), 0);
    }
}
