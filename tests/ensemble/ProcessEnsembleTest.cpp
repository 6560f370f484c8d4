/*
 * Checks ZelthAudioProcessor::ProcessEnsemble, the block-wise chorus, against ReferenceChorus,
 * which spells out the same recipe one frame at a time. The recipe is smoothed targets, a
 * table-based drive, two ensembles cross-faded by mode, shared noise, inverted mono and a dry/wet
 * mix. RunBlocks feeds a buffer in sub-blocks with fixed targets. Where the reference is used, it
 * gets the same block split, because its smoothing steps count from each block's start. Other
 * checks cover exact pass-through at zero mix, mono handling, the inverted-mono result, no
 * allocation while parameters move, and non-finite input.
 */
#include "processor/ZelthAudioProcessor.h"

#include "dsp/Ensemble.h"
#include "dsp/Waveshaper.h"

#include "AllocationCounter.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using Frame = quillarbor::audioframe_any_t<float>;

namespace
{
/** A processor built inside a temporary user folder. */
class ProcessEnsembleTest : public ::testing::Test
{
protected:
    // Declared before the processor, so the folder exists before the processor is built and
    // outlives it when the fixture is destroyed.
    OfflineUserFolder user_folder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
};

// Uniform samples in [-0.8, 0.8) from a seeded juce::Random, so each seed always gives the same
// buffer.
juce::AudioBuffer<float> Noise (int channels, int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}

// Compares bit patterns, so +0 against -0 or differing NaNs count as different. b must have at
// least a's channels and samples.
bool Identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return false;
    return true;
}

// The same targets are used for every block, and the last block takes what is left: 30000 samples
// in blocks of 333 give 90 full blocks and one of 30.
void RunBlocks (ZelthAudioProcessor& processor, juce::AudioBuffer<float>& buffer, const smooth_params_t& targets, size_t rate, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, buffer.getNumSamples() - start);
        // A view into buffer, so the processor writes its result in place.
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));
        processor.ProcessEnsemble (block, buffer.getNumChannels(), n, targets, rate);
    }
}

/** The chorus written out frame by frame from its parts, to compare the block entry with. */
struct ReferenceChorus
{
    // Ensemble 0 is reached at chorus mode 0 and ensemble 1 at mode 1 or above, through the
    // cross-fade below.
    explicit ReferenceChorus (size_t rate)
    {
        ensembles.emplace_back (quillarbor::EnsembleModel::m1978_a, rate);
        ensembles.emplace_back (quillarbor::EnsembleModel::m1974_s, rate);
    }

    void Block (juce::AudioBuffer<float>& buffer, const smooth_params_t& t, size_t rate)
    {
        // The smoothing step is 0.001 below 88000 Hz and 0.0002 above. It applies on every fourth
        // frame counted from this call's start, which is why callers must split blocks the same
        // way as the processor.
        const float c = rate < 88000 ? 0.001f : 0.0002f;
        const bool stereo = buffer.getNumChannels() == 2;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (i % 4 == 0)
            {
                s.chorus_grit += (t.chorus_grit - s.chorus_grit) * c;
                // Mode moves at 0.6 of the base step and inverted mono at twice it, so the three
                // kinds of value settle at different speeds.
                s.chorus_mode += (t.chorus_mode - s.chorus_mode) * (c * 0.6f);
                s.chorus_mix += (t.chorus_mix - s.chorus_mix) * c;
                s.chorus_tone += (t.chorus_tone - s.chorus_tone) * c;
                s.inverted_mono += (t.inverted_mono - s.inverted_mono) * (c + c);
            }
            // For mono both sides read channel 0, so the ensembles get the frame {x, x}.
            const Frame dry { buffer.getSample (0, i), buffer.getSample (stereo ? 1 : 0, i) };
            Frame out = dry;
            // At or below 1e-5 the frame stays dry and neither ensemble runs nor noise is drawn,
            // so their state and the random sequence stand still.
            if (s.chorus_mix > 1e-5f)
            {
                for (auto& e : ensembles)
                {
                    e.tone_blend = 1.0f - s.chorus_tone;
                    e.grit = s.chorus_grit;
                }
                // Clamping means that Everything's mode of 1.4 gives the second ensemble alone
                // once the smoothed value passes 1.
                const float w = std::clamp (s.chorus_mode, 0.0f, 1.0f);
                // Looks up |1.1 x| * 128 in the table with linear interpolation, restores the
                // sign, then blends with x by grit. For example, x = 0.5 gives p = 70.4, so y =
                // table[70] + 0.4 * (table[71] - table[70]). From about |u| = 1.99 (p of 255 or
                // more) the last entry is used.
                const auto drive = [&] (float x)
                {
                    const float u = 1.1f * x;
                    const float p = std::fabs (u) * 128.0f;
                    const int k = static_cast<int> (p);
                    float y = k >= 255 ? table[255] : table[static_cast<size_t> (k)] + (table[static_cast<size_t> (k) + 1] - table[static_cast<size_t> (k)]) * (p - static_cast<float> (k));
                    if (u < 0.0f)
                        y = -y;
                    return x + (y - x) * s.chorus_grit;
                };
                const Frame driven { drive (dry.left), drive (dry.right) };
                // One draw per wet frame in [-2.5, 2.5), shared by both ensembles. It is recorded
                // so the first value can be checked.
                const float noise = (random.nextFloat() - 0.5f) * 5.0f;
                noises.push_back (noise);
                const Frame e0 = ensembles[0].Process (driven, noise);
                const Frame e1 = ensembles[1].Process (driven, noise);
                Frame wet { e0.left + (e1.left - e0.left) * w, e0.right + (e1.right - e0.right) * w };
                if (s.inverted_mono > 1e-5f)
                {
                    // Both sides fade toward d = 0.93 (L - R). At amount 1 they both equal d,
                    // which is what InvertedMonoAtFullMixGivesTheSameDifferenceOnBothSides relies
                    // on.
                    const float d = (wet.left - wet.right) * 0.93f;
                    wet.left = wet.left + (d - wet.left) * s.inverted_mono;
                    wet.right = wet.right + (d - wet.right) * s.inverted_mono;
                }
                // The same blend form as the other fades, with the smoothed mix as the weight.
                out = { dry.left + (wet.left - dry.left) * s.chorus_mix, dry.right + (wet.right - dry.right) * s.chorus_mix };
            }
            if (stereo)
            {
                buffer.setSample (0, i, out.left);
                buffer.setSample (1, i, out.right);
            }
            else
            {
                // A mono buffer gets the mean of the two processed sides.
                buffer.setSample (0, i, (out.right + out.left) * 0.5f);
            }
        }
    }

    std::vector<quillarbor::Ensemble> ensembles;
    // Starts from a default smooth_params_t, and it carries over between Block calls just as the
    // processor's smoothing state does.
    smooth_params_t s;
    // Seed 0, whose first draw gives noise -2.5 as checked in MatchesTheFrameRecipe. Bit-exact
    // agreement shows the processor draws the same sequence.
    juce::Random random { 0 };
    std::vector<float> noises;
    std::array<float, 256> table = quillarbor::ws_lut_helper<256> ({ -0.0970294, 0.671367, -1.42699, 0.586862, 1.1986, 0.0111065 }, 1.02f, 0);
};

smooth_params_t Everything()
{
    smooth_params_t t;
    t.chorus_mix = 1.0f;
    t.chorus_tone = 0.3f;
    t.chorus_grit = 0.8f;
    // The reverb targets are set too, so that anything the chorus path reads from them would also
    // have to match the reference.
    t.chorus_mode = 1.4f; // beyond the range: clamped when cross-fading
    t.reverb_mix = 0.5f;
    t.reverb_tone = 0.3f;
    t.inverted_mono = 1.0f;
    return t;
}
} // namespace

TEST_F (ProcessEnsembleTest, MixAtZeroLeavesTheBlockBitForBit)
{
    smooth_params_t targets = Everything();
    targets.chorus_mix = 0.0f;
    for (const int channels : { 2, 1 })
    {
        auto buffer = Noise (channels, 4096, 3);
        // -0 and a denormal must come through unchanged. A blend such as dry + (wet - dry) * 0
        // could turn -0 into +0, so the zero-mix path has to leave the sample alone.
        buffer.setSample (0, 5, -0.0f);
        buffer.setSample (0, 9, 1e-40f); // denormal
        const auto original = buffer;
        RunBlocks (*processor, buffer, targets, 44100, 512);
        EXPECT_TRUE (Identical (buffer, original)) << channels << " channel(s)";
    }

    // Neither the ensembles nor the noise move while the mix stays at zero: after such
    // blocks (with the other targets at zero too, so nothing else is smoothed) the chorus
    // sounds exactly as from a fresh start.
    processor = std::make_unique<ZelthAudioProcessor>();
    auto silent = Noise (2, 4096, 3);
    // All-zero targets keep the mix at zero while 4096 frames go by, so any drift in the ensembles
    // or the noise would show up as a difference from the fresh processor.
    RunBlocks (*processor, silent, smooth_params_t {}, 44100, 512);
    auto fresh = std::make_unique<ZelthAudioProcessor>();
    auto a = Noise (2, 2048, 4);
    auto b = a;
    RunBlocks (*processor, a, Everything(), 44100, 256);
    RunBlocks (*fresh, b, Everything(), 44100, 256);
    EXPECT_TRUE (Identical (a, b));
}

TEST_F (ProcessEnsembleTest, MatchesTheFrameRecipe)
{
    struct Case { size_t rate; int channels; int blockSize; };
    for (const auto& c : std::vector<Case> { { 44100, 2, 512 }, { 88200, 2, 333 }, { 96000, 1, 64 }, { 48000, 1, 7 } })
    {
        processor = std::make_unique<ZelthAudioProcessor>();
        // Builds the ensembles for the case's rate before processing, so the processor and the
        // reference start from the same rate.
        processor->BuildEnsembles (c.rate);
        ReferenceChorus reference (c.rate);

        auto buffer = Noise (c.channels, 30000, 5);
        auto expected = buffer;
        smooth_params_t targets = Everything();
        RunBlocks (*processor, buffer, targets, c.rate, c.blockSize);
        for (int start = 0; start < expected.getNumSamples(); start += c.blockSize)
        {
            const int n = std::min (c.blockSize, expected.getNumSamples() - start);
            // This AudioBuffer points into expected's own channel memory at offset start, so the
            // reference writes its result straight into expected.
            juce::AudioBuffer<float> part (expected.getArrayOfWritePointers(), c.channels, start, n);
            reference.Block (part, targets, c.rate);
        }
        EXPECT_TRUE (Identical (buffer, expected)) << c.rate << " Hz, " << c.channels << " channel(s), blocks of " << c.blockSize;
        ASSERT_FALSE (reference.noises.empty());
        // The reference drew its first noise sample from nextFloat at 0, and the buffers match bit
        // for bit, so the processor started its noise the same way.
        EXPECT_EQ (reference.noises.front(), -2.5f) << "the first noise sample of a generator seeded with 0";
    }
}

TEST_F (ProcessEnsembleTest, MonoIsWrittenBackAsTheMeanOfTheStereoResult)
{
    auto fresh = std::make_unique<ZelthAudioProcessor>();
    auto mono = Noise (1, 8192, 6);
    juce::AudioBuffer<float> stereo (2, 8192);
    stereo.copyFrom (0, 0, mono, 0, 0, 8192);
    stereo.copyFrom (1, 0, mono, 0, 0, 8192);

    auto targets = Everything();
    // Inverted mono is turned off here because at full amount both sides would become the same
    // difference, hiding the widening checked below.
    targets.inverted_mono = 0.0f;
    RunBlocks (*processor, mono, targets, 44100, 512);
    RunBlocks (*fresh, stereo, targets, 44100, 512);
    bool sawStereoDifference = false;
    for (int i = 0; i < 8192; ++i)
    {
        const float l = stereo.getSample (0, i), r = stereo.getSample (1, i);
        // Mono processing must write back the mean of what stereo processing of {x, x} gives,
        // frame by frame.
        ASSERT_EQ (mono.getSample (0, i), (r + l) * 0.5f) << i;
        sawStereoDifference = sawStereoDifference || l != r;
    }
    EXPECT_TRUE (sawStereoDifference) << "the chorus must widen {x, x}";
}

TEST_F (ProcessEnsembleTest, InvertedMonoAtFullMixGivesTheSameDifferenceOnBothSides)
{
    auto buffer = Noise (2, 200000, 7);
    RunBlocks (*processor, buffer, Everything(), 44100, 512);
    // After 200000 frames the smoothed values have settled at their targets, up to the
    // float rounding of the smoother (about 1.5e-5 below 1).
    for (int i = 190000; i < 200000; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), buffer.getSample (1, i), 1e-4f) << i;
}

TEST_F (ProcessEnsembleTest, NoAllocationWhileParametersMove)
{
    auto buffer = Noise (2, 512, 8);
    juce::AudioBuffer<float> mono (1, 512);
    // Counts allocations from here until Stop. The loop moves every target, crosses the mix
    // threshold, switches the rate between 44100 and 88200, and alternates stereo and mono calls.
    ScopedAllocationCount count;
    for (int block = 0; block < 2000; ++block)
    {
        smooth_params_t targets;
        const float t = static_cast<float> (block) / 2000.0f;
        // The mix rises with t for 100 blocks, then falls as 1 - t for the next 100, and so on, so
        // it crosses its on/off threshold many times.
        targets.chorus_mix = (block / 100) % 2 == 0 ? t : 1.0f - t;
        targets.chorus_tone = t;
        targets.chorus_grit = 1.0f - t;
        targets.chorus_mode = t * 1.2f - 0.1f;
        targets.inverted_mono = (block / 300) % 2 == 0 ? 1.0f : 0.0f;
        juce::dsp::AudioBlock<float> stereoBlock (buffer);
        processor->ProcessEnsemble (stereoBlock, 2, 512, targets, (block % 3) == 0 ? 44100 : 88200);
        juce::dsp::AudioBlock<float> monoBlock (mono);
        processor->ProcessEnsemble (monoBlock, 1, 512, targets, 44100);
    }
    EXPECT_EQ (count.Stop(), 0u);
}

TEST_F (ProcessEnsembleTest, NonFiniteInputDoesNotReadOutsideTheTable)
{
    // NaN, infinities and huge samples go through the drive's table lookup: a cast before
    // the range test indexed far outside the table here. The frames before them stay finite.
    auto buffer = Noise (2, 64, 9);
    // Non-finite and huge samples at frames 3 to 6. Only frames 0 to 2, processed before them, are
    // checked for finite output.
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 4, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 5, -std::numeric_limits<float>::infinity());
    buffer.setSample (1, 6, 1e38f);
    auto targets = Everything();
    RunBlocks (*processor, buffer, targets, 44100, 64);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i))) << i;
}

// The block entry runs its drive and mix several frames at a time while every frame of a
// chunk is wet, and frame by frame otherwise: the result must stay the frame recipe's, bit
// for bit, where the mix and the inverted mono amount cross their on/off threshold inside a
// block and where samples reach past the waveshaper table's end.
TEST_F (ProcessEnsembleTest, MatchesTheFrameRecipeAcrossThresholdsAndLoudSamples)
{
    struct Case { size_t rate; int channels; int blockSize; };
    for (const auto& c : std::vector<Case> { { 96000, 2, 512 }, { 44100, 1, 37 }, { 44100, 2, 130 } })
    {
        processor = std::make_unique<ZelthAudioProcessor>();
        processor->BuildEnsembles (c.rate);
        ReferenceChorus reference (c.rate);

        auto buffer = Noise (c.channels, 24000, 6);
        // Every 13th sample, offset by channel, becomes -0 or is scaled by 3.5 or -2. For example,
        // 0.8 * 3.5 = 2.8 gives p of about 394 in the drive, well past the table's last entry.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = ch; i < buffer.getNumSamples(); i += 13)
                buffer.setSample (ch, i, i % 3 == 0 ? -0.0f : (i % 2 == 0 ? 3.5f : -2.0f) * buffer.getSample (ch, i));
        auto expected = buffer;

        for (int start = 0; start < buffer.getNumSamples(); start += c.blockSize)
        {
            // Mix and inverted mono rise just past 1e-5, then fall back below it.
            smooth_params_t targets = Everything();
            // Targets are chosen from each block's start. With blocks of 130, the block starting
            // at 6110 is the first with the mix at 1, and the one starting at 12090 is the first
            // where everything falls to 0.
            const bool rising = start < 12000;
            targets.chorus_mix = rising ? 2e-5f : 0.0f;
            targets.inverted_mono = rising ? 2e-5f : 0.0f;
            if (start >= 6000 && start < 12000)
                targets.chorus_mix = 1.0f;

            const int n = std::min (c.blockSize, buffer.getNumSamples() - start);
            auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));
            processor->ProcessEnsemble (block, c.channels, n, targets, c.rate);
            // The reference processes the same span with the same targets, aliasing expected's
            // memory as in MatchesTheFrameRecipe.
            juce::AudioBuffer<float> part (expected.getArrayOfWritePointers(), c.channels, start, n);
            reference.Block (part, targets, c.rate);
        }
        EXPECT_TRUE (Identical (buffer, expected)) << c.rate << " Hz, " << c.channels << " channel(s), blocks of " << c.blockSize;
    }
}
