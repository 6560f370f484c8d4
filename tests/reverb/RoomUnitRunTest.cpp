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

// The engine runs its two units (at different rates, so with different run lengths) as a
// pair over the same blocks; each must still give its own juce::Reverb's output, bit for
// bit, in blocks of every kind of length and while the ramps move.
TEST (RoomUnit, APairRunTogetherGivesEachUnitsJuceReverbOutput)
{
    for (const double rate : { 8000.0 * 0.93, 48000.0 * 0.93, 192000.0 * 0.93 })
    {
        const double rates[2] { rate, rate * 0.97 };
        juce::Reverb reference[2];
        quillarbor::RoomUnit unit[2];
        for (int u = 0; u < 2; ++u)
        {
            reference[u].setSampleRate (rates[u]);
            unit[u].setSampleRate (rates[u]);
        }
        std::minstd_rand random (static_cast<unsigned> (rate) + 9u);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> a[2] { std::vector<float> (1500), std::vector<float> (1500) };
        std::vector<float> b[2] { std::vector<float> (1500), std::vector<float> (1500) };
        int frame = 0;
        for (int round = 0; round < 120; ++round)
        {
            if (round % 13 == 0)
            {
                for (int u = 0; u < 2; ++u)
                {
                    juce::Reverb::Parameters p;
                    p.roomSize = 0.2f + 0.005f * static_cast<float> (round + u);
                    p.damping = 0.45f - 0.003f * static_cast<float> (round) + 0.01f * static_cast<float> (u);
                    p.wetLevel = 1.0f;
                    p.dryLevel = 0.0f;
                    p.width = 1.0f;
                    reference[u].setParameters (p);
                    unit[u].setParameters (p);
                }
            }
            const int n = round % 4 == 0 ? 1 + round % 9 : (round * 173) % 1500 + 1;
            for (int u = 0; u < 2; ++u)
                for (int i = 0; i < n; ++i)
                    a[u][static_cast<size_t> (i)] = b[u][static_cast<size_t> (i)] = noise (random);
            reference[0].processMono (a[0].data(), n);
            reference[1].processMono (a[1].data(), n);
            quillarbor::RoomUnit::ProcessMonoPair (unit[0], b[0].data(), unit[1], b[1].data(), n);
            for (int u = 0; u < 2; ++u)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (0, std::memcmp (&a[u][static_cast<size_t> (i)], &b[u][static_cast<size_t> (i)], sizeof (float)))
                        << "rate " << rates[u] << " unit " << u << " frame " << frame + i;
            frame += n;
        }
    }
}
