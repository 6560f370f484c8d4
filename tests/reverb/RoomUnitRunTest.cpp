#include "dsp/RoomUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// The room unit runs a block in runs no longer than its shortest line. At low rates that is
// a few dozen frames, so blocks are cut into several runs that end at every possible point
// of every line; the output must still be juce::Reverb's, bit for bit, while the ramps move.
TEST (RoomUnit, RunsShorterThanTheBlockGiveJuceReverbsOutput)
{
    for (const double rate : { 8000.0, 11025.0 * 0.93, 192000.0 * 0.93 * 0.97 })
    {
        juce::Reverb reference;
        quillarbor::RoomUnit unit;
        reference.setSampleRate (rate);
        unit.setSampleRate (rate);
        std::minstd_rand random (static_cast<unsigned> (rate) + 5u);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> a (2000), b (2000);
        int frame = 0;
        for (int round = 0; round < 200; ++round)
        {
            if (round % 17 == 0)
            {
                juce::Reverb::Parameters p;
                p.roomSize = 0.1f + 0.004f * static_cast<float> (round);
                p.damping = 0.5f - 0.002f * static_cast<float> (round);
                p.wetLevel = 1.0f;
                p.dryLevel = round % 2 == 0 ? 0.0f : 0.25f;
                p.width = 1.0f;
                reference.setParameters (p);
                unit.setParameters (p);
            }
            const int n = round % 5 == 0 ? 1 + round % 4 : (round * 211) % 2000 + 1;
            for (int i = 0; i < n; ++i)
                a[static_cast<size_t> (i)] = b[static_cast<size_t> (i)] = noise (random) * (i % 97 == 0 ? 1e-30f : 1.0f);
            reference.processMono (a.data(), n);
            unit.processMono (b.data(), n);
            for (int i = 0; i < n; ++i, ++frame)
                ASSERT_EQ (0, std::memcmp (&a[static_cast<size_t> (i)], &b[static_cast<size_t> (i)], sizeof (float)))
                    << "rate " << rate << " frame " << frame << ": " << b[static_cast<size_t> (i)] << " expected " << a[static_cast<size_t> (i)];
        }
    }
}
