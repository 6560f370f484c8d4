#pragma once

#include "dsp/AudioFrame.h"
#include "dsp/Biquad.h"
#include "dsp/DelayLine.h"
#include "dsp/EnsModulator.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/KernelPath.h"
#include "dsp/PlateTank.h"
#include "dsp/RoomUnit.h"
#include "dsp/ToneFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillarbor
{
/** The engine's five controls, one value per frame, for ReverbEngine::ProcessBlock. */
struct reverb_frame_controls_t
{
    const float* send;
    const float* tone_control;
    const float* size;
    const float* intensity;
    const float* duck_amount;
};

/** The reverb, built for one host rate: a slowly modulated 13 ms pre-delay, an
    input-level duck, a swept band-pass tone filter and two all-pass sections feed two
    JUCE reverb units (one per channel, each in mono); the units' mono sum, darkened
    and stripped of its lows, feeds a plate tank that is blended with the units' output.
    Every buffer is taken here; Process allocates nothing. Replaced, never retuned,
    when the rate changes. */
class ReverbEngine
{
public:
    explicit ReverbEngine (size_t rate);

    /** The wet frame for one input frame.
        send: gain into the tone filter and everything after it (0..1.3);
        tone_control: with size, where the tone filter sits in its table (0..1);
        size: room of the units and the tank, 0 largest, 1 smallest;
        intensity: pre-delay blend, narrowing, tank blend and output gain (0..1);
        duck_amount: depth of the output ducking. */
    audioframe_any_t<float> Process (const audioframe_any_t<float>& in, float send, float tone_control,
                                     float size, float intensity, float duck_amount) noexcept;

    /** The most frames one ProcessBlock call takes. */
    static constexpr int max_block_frames = 128;

    /** The same as calling Process once per frame, frame after frame, with the controls
        of each frame, and exactly the same results; but run stage by stage over the block,
        so the processor works on many frames at once. numFrames <= max_block_frames;
        the outputs may be the inputs. */
    void ProcessBlock (const float* inL, const float* inR, float* outL, float* outR,
                       const reverb_frame_controls_t& controls, int numFrames) noexcept;

    /** Sets both units' parameters and the tank's targets for a size (0 largest room,
        1 smallest). Touches no signal state and does not store the size. */
    void SetSize (float size) noexcept;

    /** The wet output's gain for a size and intensity: a little louder for small rooms
        and high intensity; fades out for sizes above 0.975. */
    static float OutputGain (float size, float intensity) noexcept
    {
        const float fade = 40.0f * (1.0f - size);
        return (fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade))
             * (0.84f + (1.12f - 0.84f) * intensity)
             * (1.0f + (1.4f - 1.0f) * size);
    }

    /** Clears every buffer, filter history and level follower. Modulation phases,
        parameters and the quiet count stay. */
    void Reset() noexcept;

private:
    void ProcessBlockNarrow (const float* inL, const float* inR, float* outL, float* outR,
                             const reverb_frame_controls_t& controls, int numFrames) noexcept;
    void ProcessBlockWide (const float* inL, const float* inR, float* outL, float* outR,
                           const reverb_frame_controls_t& controls, int numFrames) noexcept;
    void SetRoomUnitSize (float size) noexcept;
    /** True when the size moved by more than 1e-5 since the last applied one, which it then becomes. */
    bool UpdateSize (float size) noexcept;
    /** Pre-delay, send ducking, tone and colouring: what enters the two units. */
    audioframe_any_t<float> SendStage (float L, float R, float send, float tone_control, float size, float intensity) noexcept;
    /** SendStage over a block: what enters the two units for every frame; also tracks the
        output ducking level of every frame for OutputStageBlock. */
    void SendStageBlock (const float* inL, const float* inR, const reverb_frame_controls_t& controls, int numFrames,
                         float* outL, float* outR) noexcept;
    /** The pre-delay over a block, both lines at once (they are equally long and share their
        read heads): every read, then every write. False, with nothing moved, where that
        would not give the frame path's values; the frame path then runs. */
    bool PreDelayBlock (const float* inL, const float* inR, int numFrames, float* outL, float* outR) noexcept;
    /** Low shelf and cross-feed of the units' output, in place; returns the tank's mono feed. */
    float TankFeedStage (float& wL, float& wR) noexcept;
    /** TankFeedStage over a block, in place; feed receives the tank's mono input. */
    void TankFeedStageBlock (float* wL, float* wR, float* feed, int numFrames) noexcept;
    /** OutputStage over a block, with the ducking levels SendStageBlock tracked. */
    void OutputStageBlock (const float* inL, const float* inR, const float* sL, const float* sR,
                           const float* t0, const float* t1, const reverb_frame_controls_t& controls,
                           int numFrames, float* outL, float* outR) noexcept;
    /** Tank blend, output gain, quiet count and output ducking. */
    audioframe_any_t<float> OutputStage (float L, float R, float sL, float sR, float t0, float t1,
                                         float size, float intensity, float duck_amount) noexcept;

public:
    size_t sample_rate;
    /** Which build of the block kernels runs; chosen when the engine is built (at prepare). */
    kernel_path_t kernel_path = chosen_kernel_path();
    ToneFilter tone;
    Biquad high_rate_shelf;
    float high_rate_gain = 1.0f;
    MonoBiquad tank_shelf;
    MonoBiquad tank_highpass;
    Biquad allpass_a;
    Biquad allpass_b;
    Biquad low_shelf;
    RoomUnit reverb_a;
    RoomUnit reverb_b;
    PlateTank tank;
    EnvelopeFollower input_follower;
    EnvelopeFollower duck_follower;
    DelayPair pre_lines;
    EnsModulator pre_modulator;
    /** Consecutive frames whose tank mix stayed below the quiet threshold. */
    uint64_t tank_quiet_count = 0;
    /** The size of the last SetSize call by Process; -1 so that the first frame applies one. */
    float last_size = -1.0f;

    /** Above this rate the high-rate shelf and gain apply. */
    static constexpr size_t high_rate_threshold = 48000;
    /** |left| + |right| of the tank mix below this counts as a quiet frame. */
    static constexpr float quiet_threshold = 0.00005f;

private:
    std::array<float, max_block_frames> scratch_left {};
    std::array<float, max_block_frames> scratch_right {};
    std::array<float, max_block_frames> scratch_feed {};
    std::array<float, max_block_frames> scratch_tank_left {};
    std::array<float, max_block_frames> scratch_tank_right {};
    std::array<bool, max_block_frames> scratch_resized {};
    std::array<float, max_block_frames> scratch_delayed_left {};
    std::array<float, max_block_frames> scratch_delayed_right {};
    std::array<float, max_block_frames> scratch_level {};
    std::array<float, max_block_frames> scratch_duck_level {};
    std::array<float, max_block_frames> scratch_position {};

    JUCE_DECLARE_NON_COPYABLE (ReverbEngine)
};
} // namespace quillarbor
