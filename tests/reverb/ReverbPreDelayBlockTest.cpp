#include "dsp/ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace quillarbor;

namespace
{
bool SameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

// The block path runs the pre-delay's two lines over a whole block at once (all reads, then
// all writes) where no read can meet a write of the same block, and frame by frame where one
// could (blocks longer than half the line at low rates). Either way, and with frame and block
// calls mixed and a Reset between, every output stays the frame path's, bit for bit.
TEST (ReverbPreDelayBlock, BlockAndFrameCallsGiveTheSameOutput)
{
    for (size_t rate : { 8000u, 22050u, 48000u })
    {
        ReverbEngine perFrame (rate), mixed (rate);
        std::minstd_rand random (static_cast<unsigned> (rate));
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
        constexpr int maxBlock = ReverbEngine::max_block_frames;
        std::vector<float> inL (maxBlock), inR (maxBlock), outL (maxBlock), outR (maxBlock);
        std::vector<float> send (maxBlock, 1.0f), tone (maxBlock, 0.6f), size (maxBlock, 0.4f), intensity (maxBlock, 0.8f), duck (maxBlock, 0.1f);
        const reverb_frame_controls_t controls { send.data(), tone.data(), size.data(), intensity.data(), duck.data() };
        int frame = 0;
        for (int round = 0; round < 300; ++round)
        {
            const int count = 1 + (round * 53) % maxBlock;
            for (int k = 0; k < count; ++k)
            {
                // Silence on the right for a while, so the two lines differ in content.
                inL[static_cast<size_t> (k)] = noise (random);
                inR[static_cast<size_t> (k)] = (frame + k) / 5000 % 2 == 0 ? noise (random) : 0.0f;
            }
            const bool asBlock = round % 3 != 2;
            if (asBlock)
                mixed.ProcessBlock (inL.data(), inR.data(), outL.data(), outR.data(), controls, count);
            for (int k = 0; k < count; ++k, ++frame)
            {
                const auto i = static_cast<size_t> (k);
                const auto expected = perFrame.Process ({ inL[i], inR[i] }, send[i], tone[i], size[i], intensity[i], duck[i]);
                if (! asBlock)
                {
                    const auto out = mixed.Process ({ inL[i], inR[i] }, send[i], tone[i], size[i], intensity[i], duck[i]);
                    outL[i] = out.left;
                    outR[i] = out.right;
                }
                ASSERT_TRUE (SameBits (outL[i], expected.left) && SameBits (outR[i], expected.right))
                    << rate << " Hz, round " << round << ", frame " << frame << ": " << outL[i] << " " << outR[i]
                    << " expected " << expected.left << " " << expected.right;
            }
            if (round == 150)
            {
                perFrame.Reset();
                mixed.Reset();
            }
        }
        EXPECT_EQ (mixed.pre_modulator.SinePhase(), perFrame.pre_modulator.SinePhase());
        EXPECT_EQ (mixed.pre_modulator.TrianglePhase(), perFrame.pre_modulator.TrianglePhase());
        EXPECT_EQ (mixed.pre_lines.left.WriteIndex(), perFrame.pre_lines.left.WriteIndex());
        EXPECT_EQ (mixed.pre_lines.right.WriteIndex(), perFrame.pre_lines.right.WriteIndex());
    }
}
