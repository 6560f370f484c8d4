#include "dsp/Ensemble.h"

#include "EnsembleTestInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace quillarbor;

// The block path runs the lines, modulators and sections several at a time; it must give
// what one Process call per frame gives, bit for bit, for every model (and the pass-through
// and unknown ids), at low and high rates, in blocks of any length, across a Reset, with the
// tone blend and grit moving every frame and grit crossing its on/off threshold.
TEST (EnsembleBlock, BlockProcessingMatchesFrameProcessing)
{
    for (int model = 0; model <= 10; ++model)
    {
        for (size_t rate : { 8000u, 22050u, 44100u, 96000u, 176400u })
        {
            for (int blockLength : { 1, 7, 64, 512 })
            {
                Ensemble perFrame (static_cast<EnsembleModel> (model), rate);
                Ensemble perBlock (static_cast<EnsembleModel> (model), rate);
                ensemble_test_input input (blockLength);
                auto& [left, right, noise, blend, grit] = input;
                std::vector<float> outL (left.size()), outR (left.size());
                const ensemble_frames_t frames { left.data(), right.data(), noise.data(), blend.data(), grit.data(), outL.data(), outR.data() };
                uint32_t seed = 777u + static_cast<uint32_t> (model);
                int frame = 0;
                while (frame < 12000)
                {
                    input.Fill (frame, seed);
                    perBlock.ProcessBlock (frames, blockLength);
                    for (size_t k = 0; k < static_cast<size_t> (blockLength); ++k, ++frame)
                    {
                        perFrame.tone_blend = blend[k];
                        perFrame.grit = grit[k];
                        const auto expected = perFrame.Process ({ left[k], right[k] }, noise[k]);
                        ASSERT_TRUE (SameBits (outL[k], expected.left) && SameBits (outR[k], expected.right))
                            << "model " << model << " at " << rate << " Hz, blocks of " << blockLength << ", frame " << frame
                            << ": " << outL[k] << " " << outR[k] << " expected " << expected.left << " " << expected.right;
                    }
                    ASSERT_EQ (perBlock.tone_blend, perFrame.tone_blend);
                    ASSERT_EQ (perBlock.grit, perFrame.grit);
                    if (frame >= 6000 && frame < 6000 + blockLength)
                    {
                        perFrame.Reset();
                        perBlock.Reset();
                    }
                }
                ASSERT_EQ (perBlock.Modulators().size(), perFrame.Modulators().size());
                for (size_t i = 0; i < perFrame.Modulators().size(); ++i)
                {
                    EXPECT_EQ (perBlock.Modulators()[i].SinePhase(), perFrame.Modulators()[i].SinePhase());
                    EXPECT_EQ (perBlock.Modulators()[i].TrianglePhase(), perFrame.Modulators()[i].TrianglePhase());
                }
            }
        }
    }
}

// Frames processed in blocks and then one by one (and back) continue the same sound: the
// block path leaves every head, phase and filter history where the frame path expects it.
TEST (EnsembleBlock, BlockAndFrameCallsCanBeMixed)
{
    for (int model : { 0, 3, 8 })
    {
        Ensemble reference (static_cast<EnsembleModel> (model), 96000);
        Ensemble mixed (static_cast<EnsembleModel> (model), 96000);
        float left[100], right[100], noise[100], blend[100], grit[100], outL[100], outR[100];
        const ensemble_frames_t frames { left, right, noise, blend, grit, outL, outR };
        for (int round = 0; round < 40; ++round)
        {
            const int count = 1 + (round * 37) % 100;
            for (int k = 0; k < count; ++k)
            {
                const float x = static_cast<float> (round * 100 + k);
                left[k] = std::sin (0.05f * x);
                right[k] = std::cos (0.031f * x);
                noise[k] = std::sin (7.7f * x) * 2.5f;
                blend[k] = 0.3f + 0.2f * std::sin (0.001f * x);
                grit[k] = 0.5f;
            }
            if (round % 2 == 0)
                mixed.ProcessBlock (frames, count);
            for (int k = 0; k < count; ++k)
            {
                reference.tone_blend = mixed.tone_blend = blend[k];
                reference.grit = mixed.grit = grit[k];
                const auto expected = reference.Process ({ left[k], right[k] }, noise[k]);
                if (round % 2 != 0)
                {
                    const auto out = mixed.Process ({ left[k], right[k] }, noise[k]);
                    outL[k] = out.left;
                    outR[k] = out.right;
                }
                ASSERT_TRUE (SameBits (outL[k], expected.left) && SameBits (outR[k], expected.right)) << "model " << model << " round " << round << " frame " << k;
            }
        }
    }
}
