#include "dsp/ReverbEngine.h"

#include "dsp/FilterDesign.h"
#include "dsp/ReverbSize.h"
#include "dsp/SimdLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quillarbor
{
namespace
{
inline float clamp (float v, float lo, float hi) noexcept
{
    return std::min (hi, std::max (lo, v));
}

/** Where the high-rate curves are read: the rate as a share of 384 kHz. */
float high_rate_x (size_t rate) noexcept
{
    return clamp (static_cast<float> (rate) / 384000.0f, 0.0f, 1.0f);
}
} // namespace

ReverbEngine::ReverbEngine (size_t rate)
    : sample_rate (rate),
      tone (rate),
      tank (rate),
      pre_lines (13.0f, 13.0f, rate),
      pre_modulator (0.291, 0.04, 0.0, 1.4, 1.0, 0.0, rate, false, 0.0)
{
    if (rate > high_rate_threshold)
    {
        const float x = high_rate_x (rate);
        design_high_shelf (high_rate_shelf, 4000.0f, 0.7f, lerp5 (0.0f, -5.5f, -12.5f, -13.0f, -13.5f, x), rate);
        high_rate_gain = lerp3 (1.0f, 1.3f, 1.4f, x);
    }

    design_high_shelf (tank_shelf, 2000.0f, 0.38f, -24.0f, rate);
    design_high_pass (tank_highpass, 100.0f, 0.27f, rate);
    design_all_pass (allpass_a, 11000.0f, 0.4f, rate);
    design_all_pass (allpass_b, 14000.0f, 0.3f, rate);
    design_low_shelf (low_shelf, 80.0f, 6.0f, -8.5f, rate);

    const auto fs = static_cast<float> (rate);
    input_follower.sample_rate = fs;
    duck_follower.sample_rate = fs;

    // The lowered rates only shorten the units' lines and ramps, so the two units differ
    // from each other and from JUCE's default tuning; both still run at the true rate.
    reverb_a.setSampleRate (static_cast<double> (fs * 0.93f));
    reverb_b.setSampleRate (static_cast<double> (fs * 0.93f * 0.97f));

    SetSize (0.5f);

    input_follower.input_gain = 0.5f;
    input_follower.attack = half_life_coefficient (6.0f, fs);
    input_follower.release = half_life_coefficient (55.0f, fs);
    duck_follower.input_gain = 0.9f;
    duck_follower.attack = half_life_coefficient (200.0f, fs);
    duck_follower.release = half_life_coefficient (500.0f, fs);
}

void ReverbEngine::Reset() noexcept
{
    reverb_a.reset();
    reverb_b.reset();
    tank.Reset();
    pre_lines.left.Reset();
    pre_lines.right.Reset();
    high_rate_shelf.Reset();
    tone.section.Reset();
    tank_shelf.Reset();
    tank_highpass.Reset();
    allpass_a.Reset();
    allpass_b.Reset();
    low_shelf.Reset();
    // A bad sample may have left a follower at infinity or NaN: never keep one across a reset.
    input_follower.Reset();
    duck_follower.Reset();
}

// The frame's path is split into stages that Process runs one after another for one frame
// and ProcessBlock runs stage by stage over many frames; both compute the same values.

bool ReverbEngine::UpdateSize (float size) noexcept
{
    if (! (std::fabs (size - last_size) > 1e-5f))
        return false;
    last_size = size;
    return true;
}

audioframe_any_t<float> ReverbEngine::SendStage (float L, float R, float send, float tone_control,
                                                  float size, float intensity) noexcept
{
    // Modulated pre-delay.
    const auto speed = static_cast<float> (pre_modulator.Next());
    pre_lines.left.Advance (speed);
    pre_lines.right.Advance (speed);
    const float dL = pre_lines.left.Tick (L);
    const float dR = pre_lines.right.Tick (R);

    const float level = input_follower.Track (L, R);

    const float p = 0.7f + 0.3f * intensity;
    const float xL = L + (dL - L) * p;
    const float xR = R + (dR - R) * p;

    const float duck = clamp (1.0f - 0.6f * clamp (level, 0.0f, 1.0f), 0.0f, 1.0f);
    float fL = xL * duck * send;
    float fR = xR * duck * send;

    const float mid = 0.25f + 0.5f * (0.7f * size + tone_control * ((0.1f + 0.9f * size) - 0.7f * size));
    tone.SetPosition (lerp3 (0.0f, mid, 1.0f, tone_control));
    tone.section.Process (fL, fR);

    if (sample_rate > high_rate_threshold)
        high_rate_shelf.Process (fL, fR);

    const float n = clamp (intensity - 0.7f, 0.0f, 1.0f);
    const float oL = fL + (fR - fL) * n;
    const float oR = fR + (fL - fR) * n;

    // Two all-passes in parallel give a faint phase colouring.
    float aL = oL, aR = oR;
    allpass_a.Process (aL, aR);
    float bL = oL, bR = oR;
    allpass_b.Process (bL, bR);
    return { (aL + bL) * 0.15f + oL * 0.7f, (aR + bR) * 0.15f + oR * 0.7f };
}

void ReverbEngine::SendStageBlock (const float* inL, const float* inR, const reverb_frame_controls_t& controls,
                                   int numFrames, float* outL, float* outR) noexcept
{
#if QUILLARBOR_SIMD
    auto& dL = scratch_delayed_left;
    auto& dR = scratch_delayed_right;
    auto& level = scratch_level;
    auto& position = scratch_position;

    // Modulated pre-delay, over the block or frame by frame, and the input level.
    if (! PreDelayBlock (inL, inR, numFrames, dL.data(), dR.data()))
    {
        const bool knownModulator = pre_modulator.SineOn() && pre_modulator.TriangleOn() && ! pre_modulator.Clipped();
        for (int i = 0; i < numFrames; ++i)
        {
            const auto k = static_cast<size_t> (i);
            const auto speed = static_cast<float> (knownModulator ? pre_modulator.NextKnown<true, true, false>() : pre_modulator.Next());
            pre_lines.left.Advance (speed);
            pre_lines.right.Advance (speed);
            dL[k] = pre_lines.left.Tick (inL[i]);
            dR[k] = pre_lines.right.Tick (inR[i]);
        }
    }
    // The input level and the output stage's ducking level in one pass: the two followers'
    // recursions run side by side.
    {
        auto& duckLevel = scratch_duck_level;
        EnvelopeFollower input = input_follower, duck = duck_follower;
        for (int i = 0; i < numFrames; ++i)
        {
            level[static_cast<size_t> (i)] = input.Track (inL[i], inR[i]);
            duckLevel[static_cast<size_t> (i)] = duck.Track (inL[i], inR[i]);
        }
        input_follower = input;
        duck_follower = duck;
    }

    // Blend, duck and send, and where the tone filter stands: across the frames. The
    // position is worked out again only when its two controls change (every few frames).
    uint32_t lastSize = 0, lastTone = 0;
    float lastPosition = 0.0f;
    for (int i = 0; i < numFrames; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const float L = inL[i], R = inR[i];
        const float intensity = controls.intensity[i];
        const float p = 0.7f + 0.3f * intensity;
        const float xL = L + (dL[k] - L) * p;
        const float xR = R + (dR[k] - R) * p;
        const float duck = clamp (1.0f - 0.6f * clamp (level[k], 0.0f, 1.0f), 0.0f, 1.0f);
        outL[i] = xL * duck * controls.send[i];
        outR[i] = xR * duck * controls.send[i];
        const float size = controls.size[i];
        const float toneControl = controls.tone_control[i];
        const auto sizeBits = std::bit_cast<uint32_t> (size), toneBits = std::bit_cast<uint32_t> (toneControl);
        if (i == 0 || sizeBits != lastSize || toneBits != lastTone)
        {
            const float mid = 0.25f + 0.5f * (0.7f * size + toneControl * ((0.1f + 0.9f * size) - 0.7f * size));
            lastPosition = lerp3 (0.0f, mid, 1.0f, toneControl);
            lastSize = sizeBits;
            lastTone = toneBits;
        }
        position[k] = lastPosition;
    }

    // Tone filter, high-rate shelf, narrowing and the two all-passes, frame by frame: the
    // stereo sections step both channels in SIMD lanes, the all-passes side by side
    // (allpass_a in lanes 0-1, allpass_b in lanes 2-3).
    simd::biquad_lane_layout layout;
    layout.PutStereo (0, tone.section);
    auto toneLanes = layout.Load();
    const auto loadToneCoefs = [&]
    {
        simd::biquad_lane_layout coefs;
        coefs.PutCoefs (0, tone.section.coefs);
        coefs.PutCoefs (1, tone.section.coefs);
        const auto loaded = coefs.Load();
        toneLanes.b1 = loaded.b1;
        toneLanes.b2 = loaded.b2;
        toneLanes.c1 = loaded.c1;
        toneLanes.c2 = loaded.c2;
        toneLanes.b0 = loaded.b0;
        toneLanes.inv_a0 = loaded.inv_a0;
    };
    simd::biquad_lane_layout shelfLayout;
    shelfLayout.PutStereo (0, high_rate_shelf);
    auto shelfLanes = shelfLayout.Load();
    simd::biquad_lane_layout allPassLayout;
    allPassLayout.PutStereo (0, allpass_a);
    allPassLayout.PutStereo (2, allpass_b);
    auto allPassLanes = allPassLayout.Load();
    const bool highRate = sample_rate > high_rate_threshold;
    const __m128 share = _mm_set1_ps (0.15f);
    const __m128 direct = _mm_set1_ps (0.7f);

    for (int i = 0; i < numFrames; ++i)
    {
        // Setting the position the previous frame set changes nothing.
        if ((i == 0 || std::bit_cast<uint32_t> (position[static_cast<size_t> (i)]) != std::bit_cast<uint32_t> (position[static_cast<size_t> (i - 1)]))
            && tone.SetPosition (position[static_cast<size_t> (i)]))
            loadToneCoefs();
        __m128 f = toneLanes.Step (_mm_unpacklo_ps (_mm_set_ss (outL[i]), _mm_set_ss (outR[i])));
        if (highRate)
            f = shelfLanes.Step (f);

        const __m128 n = _mm_set1_ps (clamp (controls.intensity[i] - 0.7f, 0.0f, 1.0f));
        const __m128 swapped = _mm_shuffle_ps (f, f, _MM_SHUFFLE (3, 2, 0, 1));
        const __m128 o = _mm_add_ps (f, _mm_mul_ps (_mm_sub_ps (swapped, f), n));

        const __m128 ab = allPassLanes.Step (_mm_movelh_ps (o, o));
        const __m128 q = _mm_add_ps (_mm_mul_ps (_mm_add_ps (ab, _mm_movehl_ps (ab, ab)), share), _mm_mul_ps (o, direct));
        outL[i] = simd::lane0 (q);
        outR[i] = simd::lane1 (q);
    }

    layout.Store (toneLanes);
    layout.TakeStereo (0, tone.section);
    shelfLayout.Store (shelfLanes);
    shelfLayout.TakeStereo (0, high_rate_shelf);
    allPassLayout.Store (allPassLanes);
    allPassLayout.TakeStereo (0, allpass_a);
    allPassLayout.TakeStereo (2, allpass_b);
#else
    for (int i = 0; i < numFrames; ++i)
    {
        const auto w = SendStage (inL[i], inR[i], controls.send[i], controls.tone_control[i], controls.size[i], controls.intensity[i]);
        outL[i] = w.left;
        outR[i] = w.right;
    }
    for (int i = 0; i < numFrames; ++i)
        scratch_duck_level[static_cast<size_t> (i)] = duck_follower.Track (inL[i], inR[i]);
#endif
}

bool ReverbEngine::PreDelayBlock (const float* inL, const float* inR, int numFrames, float* outL, float* outR) noexcept
{
    DelayLine& left = pre_lines.left;
    DelayLine& right = pre_lines.right;
    const auto heads = left.Heads();
    const auto rightHeads = right.Heads();
    const uint32_t length = left.Length();
    if (length != right.Length() || std::bit_cast<uint32_t> (heads.read_pos) != std::bit_cast<uint32_t> (rightHeads.read_pos)
        || heads.read_index != rightHeads.read_index || heads.next_index != rightHeads.next_index
        || std::bit_cast<uint32_t> (heads.frac) != std::bit_cast<uint32_t> (rightHeads.frac) || heads.write_index != rightHeads.write_index)
        return false;
    // Reads may run ahead of writes only while the head moves forward, by less than a line.
    if (static_cast<int64_t> (numFrames) + 2 > static_cast<int64_t> (length)
        || ! (pre_modulator.SineDepth() + pre_modulator.TriangleDepth() * 0.5 < 0.5))
        return false;

    uint32_t readIndex[max_block_frames], nextIndex[max_block_frames];
    float frac[max_block_frames];
    // The modulator steps in a local copy, whose phases the row stores cannot touch; it
    // becomes the engine's only when the block path is taken.
    EnsModulator modulator = pre_modulator;
    const bool knownModulator = modulator.SineOn() && modulator.TriangleOn() && ! modulator.Clipped();
    const float lengthF = left.LengthF();
    float pos = heads.read_pos;
    for (int i = 0; i < numFrames; ++i)
    {
        // DelayLine::Advance, once for both lines.
        pos += static_cast<float> (knownModulator ? modulator.NextKnown<true, true, false>() : modulator.Next());
        if (pos >= lengthF)
            pos -= lengthF;
        const auto r = static_cast<uint32_t> (pos);
        readIndex[i] = r;
        nextIndex[i] = r + 1 == length ? 0 : r + 1;
        frac[i] = pos - static_cast<float> (r);
    }

    // No read may touch a slot this block writes: the first and last reads lie at least a
    // block ahead of the write head and short of it, and the reads between them in order.
    const uint32_t w = heads.write_index;
    const auto fromWrite = [&] (uint32_t r) noexcept { return r >= w ? r - w : r + length - w; };
    const uint32_t from = fromWrite (readIndex[0]), to = fromWrite (readIndex[numFrames - 1]);
    const auto count = static_cast<uint32_t> (numFrames);
    if (from < count || from > length - 2 || to > length - 2 || to < from)
        return false;
    pre_modulator = modulator;

    const float* bufferL = left.Samples();
    const float* bufferR = right.Samples();
    for (int i = 0; i < numFrames; ++i)
    {
        const float a = bufferL[readIndex[i]];
        outL[i] = a + (bufferL[nextIndex[i]] - a) * frac[i];
        const float b = bufferR[readIndex[i]];
        outR[i] = b + (bufferR[nextIndex[i]] - b) * frac[i];
    }

    // DelayLine::Tick's writes, for the whole block.
    const uint32_t first = std::min (count, length - w);
    std::copy (inL, inL + first, left.Samples() + w);
    std::copy (inL + first, inL + numFrames, left.Samples());
    std::copy (inR, inR + first, right.Samples() + w);
    std::copy (inR + first, inR + numFrames, right.Samples());
    const uint32_t written = w + count >= length ? w + count - length : w + count;

    const DelayLine::heads_t moved { pos, readIndex[numFrames - 1], nextIndex[numFrames - 1], frac[numFrames - 1], written };
    left.SetHeads (moved);
    right.SetHeads (moved);
    return true;
}

float ReverbEngine::TankFeedStage (float& wL, float& wR) noexcept
{
    low_shelf.Process (wL, wR);

    const float g = high_rate_gain;
    const float sL = (wL + (wR - wL) * 0.1f) * g;
    const float sR = (wR + (wL - wR) * 0.1f) * g;
    wL = sL;
    wR = sR;

    float m = sL + sR;
    m = tank_shelf.Process (m);
    return tank_highpass.Process (m);
}

audioframe_any_t<float> ReverbEngine::OutputStage (float L, float R, float sL, float sR, float t0, float t1,
                                                    float size, float intensity, float duck_amount) noexcept
{
    const float b = 0.8f * intensity;
    const float tL = sL + (0.95f * t0 - sL) * b;
    const float tR = sR + (0.95f * t1 - sR) * b;

    const float h = OutputGain (size, intensity);

    if (std::fabs (tL) + std::fabs (tR) < quiet_threshold)
        ++tank_quiet_count;
    else
        tank_quiet_count = 0;

    const float duckLevel = duck_follower.Track (L, R);
    const float d = 1.0f - 0.95f * clamp (2.0f * duck_amount * clamp (duckLevel, 0.0f, 1.0f), 0.0f, 1.0f);

    return { h * tL * d, h * tR * d };
}

audioframe_any_t<float> ReverbEngine::Process (const audioframe_any_t<float>& in, float send, float tone_control,
                                                float size, float intensity, float duck_amount) noexcept
{
    if (UpdateSize (size))
        SetSize (size);

    auto w = SendStage (in.left, in.right, send, tone_control, size, intensity);

    reverb_a.processMono (&w.left, 1);
    reverb_b.processMono (&w.right, 1);

    const float m = TankFeedStage (w.left, w.right);
    const float feed[2] { m, m };
    float t[2];
    tank.Process (t, feed);

    return OutputStage (in.left, in.right, w.left, w.right, t[0], t[1], size, intensity, duck_amount);
}

void ReverbEngine::ProcessBlock (const float* inL, const float* inR, float* outL, float* outR,
                                 const reverb_frame_controls_t& controls, int numFrames) noexcept
{
    if (kernel_path == kernel_path_t::avx2)
        ProcessBlockWide (inL, inR, outL, outR, controls, numFrames);
    else
        ProcessBlockNarrow (inL, inR, outL, outR, controls, numFrames);
}

// The same code built a second time for AVX2, everything it calls in this file (and the room
// units of their header) inlined into it; the tank picks its own build.
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void ReverbEngine::ProcessBlockWide (const float* inL, const float* inR, float* outL, float* outR,
                                                                             const reverb_frame_controls_t& controls, int numFrames) noexcept
{
    ProcessBlockNarrow (inL, inR, outL, outR, controls, numFrames);
}

void ReverbEngine::ProcessBlockNarrow (const float* inL, const float* inR, float* outL, float* outR,
                                       const reverb_frame_controls_t& controls, int numFrames) noexcept
{
    jassert (numFrames <= max_block_frames);
    auto& l = scratch_left;
    auto& r = scratch_right;
    auto& feed = scratch_feed;
    auto& resized = scratch_resized;

    for (int i = 0; i < numFrames; ++i)
        resized[static_cast<size_t> (i)] = UpdateSize (controls.size[i]);
    SendStageBlock (inL, inR, controls, numFrames, l.data(), r.data());

    // The units run over the runs of frames between size changes, so their parameters
    // change at the same frames as when they run one frame at a time.
    int start = 0;
    for (int i = 0; i <= numFrames; ++i)
    {
        if (i < numFrames && ! resized[static_cast<size_t> (i)])
            continue;
        if (i > start)
        {
            RoomUnit::ProcessMonoPair (reverb_a, l.data() + start, reverb_b, r.data() + start, i - start);
        }
        if (i < numFrames)
            SetRoomUnitSize (controls.size[i]);
        start = i;
    }

    TankFeedStageBlock (l.data(), r.data(), feed.data(), numFrames);

    // The tank over the runs of frames between size changes, so its targets change at the
    // same frames as when it runs one frame at a time.
    auto& tankLeft = scratch_tank_left;
    auto& tankRight = scratch_tank_right;
    start = 0;
    for (int i = 0; i <= numFrames; ++i)
    {
        if (i < numFrames && ! resized[static_cast<size_t> (i)])
            continue;
        if (i > start)
            tank.ProcessBlock (feed.data() + start, tankLeft.data() + start, tankRight.data() + start, i - start);
        if (i < numFrames)
            tank.target = plate_params_for_size (controls.size[i]);
        start = i;
    }

    OutputStageBlock (inL, inR, l.data(), r.data(), tankLeft.data(), tankRight.data(), controls, numFrames, outL, outR);
}

void ReverbEngine::TankFeedStageBlock (float* wL, float* wR, float* feed, int numFrames) noexcept
{
#if QUILLARBOR_SIMD
    // The three sections in one four-lane step, each on its own frame: step t runs the low
    // shelf on frame t (lanes 0-1), the darkening shelf on frame t - 2's mono sum (lane 2)
    // and the high-pass on frame t - 3's darkened sum (lane 3). A sum thus has a whole step
    // to be worked out before it enters, and the step waits only for its own recursion. The
    // steps at the ends, where a lane has no frame, keep that lane's history as it was.
    simd::biquad_lane_layout layout;
    layout.PutStereo (0, low_shelf);
    layout.PutMono (2, tank_shelf);
    layout.PutMono (3, tank_highpass);
    auto sections = layout.Load();
    const __m128 g = _mm_set1_ps (high_rate_gain);
    const __m128 share = _mm_set1_ps (0.1f);
    __m128 carry = _mm_setzero_ps(); // lane 2: frame t - 2's sum; lane 3: frame t - 3's darkened sum
    __m128 pending = _mm_setzero_ps(); // lane 0: frame t - 1's sum
    for (int t = 0; t < numFrames + 3; ++t)
    {
        const __m128 pair = t < numFrames ? _mm_unpacklo_ps (_mm_set_ss (wL[t]), _mm_set_ss (wR[t])) : _mm_setzero_ps();
        const __m128 in = _mm_shuffle_ps (pair, carry, _MM_SHUFFLE (3, 2, 1, 0));
        __m128 y;
        if (t >= 3 && t < numFrames)
        {
            y = sections.Step (in);
        }
        else
        {
            alignas (16) const int32_t active[4] { t < numFrames ? -1 : 0, t < numFrames ? -1 : 0,
                                                   t >= 2 && t < numFrames + 2 ? -1 : 0, t >= 3 ? -1 : 0 };
            const __m128 on = _mm_load_ps (reinterpret_cast<const float*> (active));
            const auto keep = [on] (__m128 now, __m128 before) noexcept { return _mm_or_ps (_mm_and_ps (on, now), _mm_andnot_ps (on, before)); };
            const auto before = sections;
            y = sections.Step (in);
            sections.x1 = keep (sections.x1, before.x1);
            sections.x2 = keep (sections.x2, before.x2);
            sections.y1 = keep (sections.y1, before.y1);
            sections.y2 = keep (sections.y2, before.y2);
        }

        // Cross-feed and gain of the shelf's pair: (y + (other - y) x 0.1) x g per channel.
        const __m128 other = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 2, 0, 1));
        const __m128 sums = _mm_mul_ps (_mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (other, y), share)), g);
        if (t < numFrames)
        {
            wL[t] = simd::lane0 (sums);
            wR[t] = simd::lane1 (sums);
        }
        if (t >= 3)
            feed[t - 3] = simd::lane3 (y);
        // Frame t - 1's sum into lane 2 and frame t - 2's darkened sum into lane 3 for the
        // next step; frame t's sum waits a step.
        const __m128 next = _mm_move_ss (y, pending);
        carry = _mm_shuffle_ps (next, next, _MM_SHUFFLE (2, 0, 1, 0));
        pending = _mm_add_ss (sums, _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    layout.Store (sections);
    layout.TakeStereo (0, low_shelf);
    layout.TakeMono (2, tank_shelf);
    layout.TakeMono (3, tank_highpass);
#else
    for (int i = 0; i < numFrames; ++i)
        feed[i] = TankFeedStage (wL[i], wR[i]);
#endif
}

void ReverbEngine::OutputStageBlock (const float* inL, const float* inR, const float* sL, const float* sR,
                                     const float* t0, const float* t1, const reverb_frame_controls_t& controls,
                                     int numFrames, float* outL, float* outR) noexcept
{
    // The ducking level of each frame, tracked by the send stage.
    const auto& level = scratch_duck_level;
    const float* levelValues = level.data();

    // Tank blend, output gain and ducking across the frames; the quiet count from where the
    // last loud frame was, as counting frame by frame would leave it.
    int lastLoud = -1;
    int i = 0;
#if QUILLARBOR_SIMD
    {
        // Four frames at a time; the selects give what the scalar branches give, NaN included.
        const auto select = [] (__m128 mask, __m128 a, __m128 b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        for (; i + 4 <= numFrames; i += 4)
        {
            const __m128 intensity = _mm_loadu_ps (controls.intensity + i);
            const __m128 size = _mm_loadu_ps (controls.size + i);
            const __m128 b = _mm_mul_ps (_mm_set1_ps (0.8f), intensity);
            const __m128 l = _mm_loadu_ps (sL + i), r = _mm_loadu_ps (sR + i);
            const __m128 tL = _mm_add_ps (l, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (0.95f), _mm_loadu_ps (t0 + i)), l), b));
            const __m128 tR = _mm_add_ps (r, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (0.95f), _mm_loadu_ps (t1 + i)), r), b));

            // OutputGain.
            const __m128 fade = _mm_mul_ps (_mm_set1_ps (40.0f), _mm_sub_ps (one, size));
            const __m128 fadeClamped = select (_mm_cmplt_ps (fade, zero), zero, select (_mm_cmpgt_ps (fade, one), one, fade));
            const __m128 h = _mm_mul_ps (_mm_mul_ps (fadeClamped, _mm_add_ps (_mm_set1_ps (0.84f), _mm_mul_ps (_mm_set1_ps (1.12f - 0.84f), intensity))),
                                         _mm_add_ps (one, _mm_mul_ps (_mm_set1_ps (1.4f - 1.0f), size)));

            const __m128 quiet = _mm_cmplt_ps (_mm_add_ps (_mm_and_ps (tL, absMask), _mm_and_ps (tR, absMask)), _mm_set1_ps (quiet_threshold));
            const int loud = ~_mm_movemask_ps (quiet) & 0xf;
            if (loud != 0)
                lastLoud = i + (loud >= 8 ? 3 : loud >= 4 ? 2 : loud >= 2 ? 1 : 0);

            // clamp (v, lo, hi) is min (hi, max (lo, v)): max_ps (v, lo) and min_ps (m, hi).
            const __m128 frameLevel = _mm_min_ps (_mm_max_ps (_mm_loadu_ps (levelValues + i), zero), one);
            const __m128 duck = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), _mm_loadu_ps (controls.duck_amount + i)), frameLevel), zero), one);
            const __m128 d = _mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.95f), duck));
            _mm_storeu_ps (outL + i, _mm_mul_ps (_mm_mul_ps (h, tL), d));
            _mm_storeu_ps (outR + i, _mm_mul_ps (_mm_mul_ps (h, tR), d));
        }
    }
#endif
    for (; i < numFrames; ++i)
    {
        const float intensity = controls.intensity[i];
        const float b = 0.8f * intensity;
        const float tL = sL[i] + (0.95f * t0[i] - sL[i]) * b;
        const float tR = sR[i] + (0.95f * t1[i] - sR[i]) * b;
        const float h = OutputGain (controls.size[i], intensity);
        if (! (std::fabs (tL) + std::fabs (tR) < quiet_threshold))
            lastLoud = i;
        const float d = 1.0f - 0.95f * clamp (2.0f * controls.duck_amount[i] * clamp (level[static_cast<size_t> (i)], 0.0f, 1.0f), 0.0f, 1.0f);
        outL[i] = h * tL * d;
        outR[i] = h * tR * d;
    }
    if (lastLoud < 0)
        tank_quiet_count += static_cast<uint64_t> (numFrames);
    else
        tank_quiet_count = static_cast<uint64_t> (numFrames - 1 - lastLoud);
}
} // namespace quillarbor
