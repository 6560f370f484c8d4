#include "dsp/PlateTank.h"
#include "dsp/ReverbSize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using quillarbor::PlateTank;

// The tank's block path runs stage by stage over short runs; it must give what one Process
// call per frame gives, bit for bit: at low and high rates (runs of a few frames up to the
// longest), through every wrap of every line, with the targets moving (the parameters
// gliding every 16 frames), and with an excursion so large that the frame path takes over.
TEST (PlateTankBlock, BlockProcessingMatchesFrameProcessing)
{
    for (size_t rate : { 8000u, 44100u, 48000u, 192000u })
    {
        for (int blockLength : { 1, 13, 64, 200 })
        {
            PlateTank perFrame (rate), perBlock (rate);
            std::minstd_rand random (static_cast<unsigned> (rate) + static_cast<unsigned> (blockLength));
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            std::vector<float> feed (static_cast<size_t> (blockLength)), outL (feed), outR (feed);
            int frame = 0;
            for (int block = 0; frame < 30000; ++block)
            {
                if (block % 9 == 0)
                {
                    const float size = 0.5f + 0.5f * std::sin (0.37f * static_cast<float> (block));
                    perFrame.target = perBlock.target = quillarbor::plate_params_for_size (size);
                    if (block % 45 == 0) // an excursion far outside the block path's range
                        perFrame.target[PlateTank::mod_excursion_ms] = perBlock.target[PlateTank::mod_excursion_ms] = 40.0f;
                }
                for (auto& x : feed)
                    x = (frame / 5000) % 2 == 0 ? noise (random) : 0.0f;
                perBlock.ProcessBlock (feed.data(), outL.data(), outR.data(), blockLength);
                for (size_t k = 0; k < feed.size(); ++k, ++frame)
                {
                    const float in[2] { feed[k], feed[k] };
                    float expected[2];
                    perFrame.Process (expected, in);
                    ASSERT_EQ (0, std::memcmp (&outL[k], &expected[0], sizeof (float))) << rate << " Hz, blocks of " << blockLength << ", frame " << frame;
                    ASSERT_EQ (0, std::memcmp (&outR[k], &expected[1], sizeof (float))) << rate << " Hz, blocks of " << blockLength << ", frame " << frame;
                }
                if (frame > 20000 && frame <= 20000 + blockLength)
                {
                    perFrame.Reset();
                    perBlock.Reset();
                }
            }
            EXPECT_EQ (perBlock.phase_a, perFrame.phase_a);
            EXPECT_EQ (perBlock.phase_b, perFrame.phase_b);
            EXPECT_EQ (perBlock.damp_left, perFrame.damp_left);
            EXPECT_EQ (perBlock.damp_right, perFrame.damp_right);
            EXPECT_EQ (perBlock.current, perFrame.current);
            EXPECT_EQ (perBlock.counter, perFrame.counter);
        }
    }
}
