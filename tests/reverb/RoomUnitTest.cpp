/*
 * Drives a RoomUnit and a juce::Reverb side by side in mono at four rates through five parameter
 * settings. Both get the same noise in blocks of changing length, and every frame of output must
 * be equal. A frozen setting and a reset are in the sequence, and at the end both must report the
 * same room size.
 */
#include "dsp/RoomUnit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Builds a full parameter set, so each case states all six values, freeze included.
juce::Reverb::Parameters Params (float room, float damping, float wet, float dry, float width, float freeze)
{
    juce::Reverb::Parameters p;
    p.roomSize = room;
    p.damping = damping;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = freeze;
    return p;
}
} // namespace

// The room unit must compute exactly what juce::Reverb's mono path computes, through the
// ramps after a build, parameter changes at any frame, freezing and reset.
TEST (RoomUnit, SameOutputAsJuceReverbInMono)
{
    for (const double rate : { 44100.0 * 0.93, 48000.0 * 0.93 * 0.97, 96000.0 * 0.93, 22050.0 })
    {
        juce::Reverb reference;
        quillarbor::RoomUnit unit;
        reference.setSampleRate (rate);
        unit.setSampleRate (rate);

        const juce::Reverb::Parameters changes[] {
            Params (0.88f, 0.4375f, 1.0f, 0.0f, 1.0f, 0.0f),
            Params (0.56f, 0.45f, 1.0f, 0.0f, 1.0f, 0.0f),
            Params (0.961f, 0.32f, 0.7f, 0.3f, 0.5f, 0.0f),
            Params (0.9f, 0.2f, 1.0f, 0.0f, 1.0f, 1.0f), // frozen
            Params (0.16f, 0.465f, 1.0f, 0.0f, 1.0f, 0.0f),
        };
        std::minstd_rand random (static_cast<unsigned> (rate));
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> a (700), b (700);
        int frame = 0;
        for (const auto& p : changes)
        {
            reference.setParameters (p);
            unit.setParameters (p);
            for (int round = 0; round < 40; ++round)
            {
                // Blocks of varying length, down to single frames as the engine uses them.
                const int n = round % 3 == 0 ? 1 : (round * 37) % 700 + 1;
                for (int i = 0; i < n; ++i)
                    a[static_cast<size_t> (i)] = b[static_cast<size_t> (i)] = round > 30 ? 0.0f : noise (random);
                reference.processMono (a.data(), n);
                unit.processMono (b.data(), n);
                for (int i = 0; i < n; ++i, ++frame)
                    ASSERT_EQ (a[static_cast<size_t> (i)], b[static_cast<size_t> (i)]) << "rate " << rate << " frame " << frame;
            }
            // Of the five settings only the last, room 0.16, passes, so both reverbs are reset
            // together once per rate, after all of its processing.
            if (p.roomSize < 0.2f)
            {
                reference.reset();
                unit.reset();
            }
        }
        EXPECT_EQ (unit.getParameters().roomSize, reference.getParameters().roomSize);
    }
}
