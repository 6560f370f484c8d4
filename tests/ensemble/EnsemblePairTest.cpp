/*
 * Checks that Ensemble::ProcessPairBlock gives the same samples, bit for bit, as one Process call
 * per frame on a twin pair of ensembles. The pair path reads blend, grit, noise and both input
 * channels from shared ensemble_test_input arrays, and writes four floats per frame. The frame
 * path gets the same values one frame at a time. After 9000 or more frames, with a Reset of all
 * four ensembles midway, ExpectSameState compares the members. Both sides then keep running
 * through Process, so any difference left in the delay heads or histories would show up.
 */
#include "dsp/Ensemble.h"

#include "EnsembleTestInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace quillarbor;

namespace
{
// Uses exact equality on the blend, grit and both phases of every modulator. The size is asserted
// first so that indexing b's modulators by a's count stays in range. A failing ASSERT here returns
// only from this helper.
void ExpectSameState (const Ensemble& a, const Ensemble& b, const char* what)
{
    ASSERT_EQ (a.tone_blend, b.tone_blend) << what;
    ASSERT_EQ (a.grit, b.grit) << what;
    ASSERT_EQ (a.Modulators().size(), b.Modulators().size()) << what;
    for (size_t i = 0; i < a.Modulators().size(); ++i)
    {
        EXPECT_EQ (a.Modulators()[i].SinePhase(), b.Modulators()[i].SinePhase()) << what << " modulator " << i;
        EXPECT_EQ (a.Modulators()[i].TrianglePhase(), b.Modulators()[i].TrianglePhase()) << what << " modulator " << i;
    }
}
} // namespace

// The pair path runs the product's two ensembles in one pass (and any other pair one after
// the other); it must give what one Process call per frame of each ensemble gives, bit for
// bit, at low and high rates (where its chunks run frame by frame or stage by stage), in
// blocks of any length, across a Reset, and leave both ensembles where the frame path would.
TEST (EnsemblePair, PairProcessingMatchesFrameProcessing)
{
    // Both orders of models 0 and 3 are covered, as is a pair of the same model, so the result
    // must not depend on which ensemble is first.
    const std::pair<int, int> pairs[] { { 0, 3 }, { 3, 0 }, { 0, 0 }, { 8, 3 }, { 0, 9 } };
    for (const auto& [firstModel, secondModel] : pairs)
    {
        // The low and high rates reach both chunking regimes described above, and 44100 and 96000
        // sit between them.
        for (size_t rate : { 8000u, 44100u, 96000u, 176400u })
        {
            for (int blockLength : { 1, 7, 64, 200, 512 })
            {
                const auto firstId = static_cast<EnsembleModel> (firstModel);
                const auto secondId = static_cast<EnsembleModel> (secondModel);
                Ensemble frame0 (firstId, rate), frame1 (secondId, rate);
                Ensemble pair0 (firstId, rate), pair1 (secondId, rate);
                ensemble_test_input input (blockLength);
                // Interleaved per frame as first-left, first-right, second-left, second-right; the
                // check below reads it at offset 4 * k.
                std::vector<float> outputs (static_cast<size_t> (blockLength) * 4);
                // These pointers stay valid for the whole loop because Fill only overwrites
                // elements and never resizes the vectors.
                const ensemble_pair_frames_t frames { input.left.data(), input.right.data(), input.noise.data(),
                                                      input.blend.data(), input.grit.data(), outputs.data() };
                // The seed differs per model pair but is the same for every rate and block length.
                // Fill advances it once per frame, so the pair path and the frame path see the
                // same noise.
                uint32_t seed = 4242u + static_cast<uint32_t> (firstModel * 10 + secondModel);
                int frame = 0;
                // The frame count advances only in whole blocks, so the run can pass 9000: blocks
                // of 512 stop at 9216 and blocks of 7 stop at 9002.
                while (frame < 9000)
                {
                    input.Fill (frame, seed);
                    // The pair call runs on the block before the frame loop below replays the same
                    // frames through the frame ensembles.
                    Ensemble::ProcessPairBlock (pair0, pair1, frames, blockLength);
                    for (size_t k = 0; k < static_cast<size_t> (blockLength); ++k, ++frame)
                    {
                        frame0.tone_blend = frame1.tone_blend = input.blend[k];
                        frame0.grit = frame1.grit = input.grit[k];
                        const auto e0 = frame0.Process ({ input.left[k], input.right[k] }, input.noise[k]);
                        const auto e1 = frame1.Process ({ input.left[k], input.right[k] }, input.noise[k]);
                        const float* got = outputs.data() + 4 * k;
                        ASSERT_TRUE (SameBits (got[0], e0.left) && SameBits (got[1], e0.right) && SameBits (got[2], e1.left)
                                     && SameBits (got[3], e1.right))
                            << "models " << firstModel << "+" << secondModel << " at " << rate << " Hz, blocks of "
                            << blockLength << ", frame " << frame << ": " << got[0] << " " << got[1] << " " << got[2] << " "
                            << got[3] << " expected " << e0.left << " " << e0.right << " " << e1.left << " " << e1.right;
                    }
                    // By this point frame is the end of the block just done. The window [4500,
                    // 4500 + blockLength) holds exactly one block end. For blocks of 64 it is
                    // 4544, and for blocks of 1 it is 4500, so exactly one Reset happens mid-run.
                    if (frame >= 4500 && frame < 4500 + blockLength)
                        for (auto* e : { &frame0, &frame1, &pair0, &pair1 })
                            e->Reset();
                }
                // A mismatch in the phases would show up here even if the outputs happened to
                // agree.
                ExpectSameState (pair0, frame0, "first");
                ExpectSameState (pair1, frame1, "second");

                // The frame path picks up where the pair path left the heads and histories.
                for (int k = 0; k < 300; ++k)
                {
                    // Uses a signal that differs from Fill's, with fixed noise, so that this
                    // stretch tests only the state that carries over.
                    const float x = std::sin (0.37f * static_cast<float> (k));
                    const auto expected0 = frame0.Process ({ x, -x }, 0.5f);
                    const auto expected1 = frame1.Process ({ x, -x }, 0.5f);
                    const auto got0 = pair0.Process ({ x, -x }, 0.5f);
                    const auto got1 = pair1.Process ({ x, -x }, 0.5f);
                    ASSERT_TRUE (SameBits (got0.left, expected0.left) && SameBits (got0.right, expected0.right)
                                 && SameBits (got1.left, expected1.left) && SameBits (got1.right, expected1.right))
                        << "models " << firstModel << "+" << secondModel << " at " << rate << " Hz, blocks of "
                        << blockLength << ", frame path after the pair path, frame " << k;
                }
            }
        }
    }
}
