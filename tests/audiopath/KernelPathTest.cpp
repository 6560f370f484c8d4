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
    double rate;
    float mode; // between 0 and 1 both ensembles are heard
    bool inverted_mono;
    float tone, grit;
};

std::string Describe (const path_case_t& c)
{
    return "quality " + std::to_string (c.quality) + ", " + std::to_string (c.ins) + " in, " + std::to_string (c.outs) + " out, "
         + std::to_string (c.block) + " frames at " + std::to_string ((int) c.rate) + " Hz, mode " + std::to_string (c.mode)
         + (c.inverted_mono ? ", inverted mono" : "") + ", tone " + std::to_string (c.tone) + ", grit " + std::to_string (c.grit);
}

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
        processor->PrepareLikeHost (c.rate, c.block);
        processor->UseKernelPath (path);
        processor->SetParameter ("chorus.mix", 100.0f);
        processor->SetParameter ("chorus.mode", c.mode);
        processor->SetParameter ("chorus.invertedmono", c.inverted_mono ? 1.0f : 0.0f);
        processor->SetParameter ("chorus.tone", c.tone);
        processor->SetParameter ("chorus.grit", c.grit);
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
        { 0, 2, 2, 512, 48000.0, 0.5f, false, 50.0f, 70.0f },
        { 0, 2, 2, 32, 44100.0, 1.0f, true, 20.0f, 0.0f },
        { 1, 2, 2, 512, 96000.0, 0.3f, false, 85.0f, 70.0f },
        { 1, 2, 2, 37, 44100.0, 0.7f, true, 50.0f, 100.0f },
        { 0, 1, 2, 128, 96000.0, 0.5f, true, 0.0f, 40.0f },
        { 1, 1, 1, 64, 44100.0, 0.0f, false, 100.0f, 70.0f },
        { 2, 2, 2, 256, 48000.0, 0.6f, true, 65.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (Describe (c));
        auto narrow = Build (c, kernel_path_t::sse2);
        auto wide = Build (c, kernel_path_t::avx2);
        ASSERT_EQ (wide->kernel_path, kernel_path_t::avx2);

        std::minstd_rand random (17);
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
        const int channels = std::max (c.ins, c.outs);
        juce::AudioBuffer<float> a (channels, c.block), b (channels, c.block);
        // Two seconds: the smoothing reaches its targets and the reverb's tail builds up;
        // a stretch of silence lets the oversampling filters' states snap to zero.
        const int rate = (int) c.rate;
        for (int done = 0, blockIndex = 0; done < 2 * rate; done += c.block, ++blockIndex)
        {
            const bool silent = done > rate * 5 / 4 && done < rate * 29 / 20;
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
