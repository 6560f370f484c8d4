#pragma once

#include "dsp/KernelPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillarbor
{
/** One delay line of the plate tank: a power-of-two buffer read `length - 1` frames
    behind its write head, so every index wrap is a mask. */
struct TankDelay
{
    explicit TankDelay (size_t rate, double seconds);

    uint64_t length;
    uint64_t size;
    uint64_t mask;
    std::unique_ptr<float[]> buffer;
    uint64_t write_index;
    uint64_t read_index = 0;
};

/** The reverb's dense tail: Dattorro's plate reverberator ("Effect Design, Part 1",
    1997) scaled to any rate. It differs from the published plate: no predelay or
    input band-width filter (the engine filters the feed), every line one sample
    shorter than nominal, output taps counted from the read end of their line, the
    modulated all-passes read ahead by 0 to twice the excursion from two oscillators
    whose rates differ by 1.0007484, an output gain parameter in place of 0.6, and
    all parameters gliding to their targets every 16 frames. */
class PlateTank
{
public:
    static constexpr int line_count = 12;
    static constexpr int tap_count = 14;
    static constexpr int param_count = 9;

    /** Indices into `current` and `target`. */
    enum Param
    {
        input_diffusion_1,
        input_diffusion_2,
        decay,
        decay_diffusion_1,
        decay_diffusion_2,
        damping,
        mod_rate_hz,
        mod_excursion_ms,
        output_gain
    };

    /** Nominal line lengths in seconds (the published counts at 29761 Hz). */
    static const std::array<double, line_count> line_seconds;
    /** Output tap positions in seconds, counted from the read end of their line. */
    static const std::array<double, tap_count> tap_seconds;
    /** The line each output tap reads and its sign; taps 0-6 sum to the left output, 7-13 to the right. */
    static const std::array<int, tap_count> tap_lines;
    static const std::array<float, tap_count> tap_signs;

    explicit PlateTank (size_t rate);

    /** One frame: `in` is averaged to mono; `out` receives the left and right taps. */
    void Process (float out[2], const float in[2]) noexcept;

    /** The same as Process once per frame with the frame {feed[i], feed[i]}, with exactly the
        same results; run stage by stage over runs of frames short enough that everything a
        run reads from a line was written before it. */
    void ProcessBlock (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept;

    /** Clears every buffer and the damping states and restarts the oscillators;
        the indices and parameters stay. */
    void Reset() noexcept;

    size_t sample_rate;
    /** Which build of the block kernel runs; chosen when the tank is built (at prepare). */
    kernel_path_t kernel_path = chosen_kernel_path();
    std::array<std::unique_ptr<TankDelay>, line_count> lines;
    std::array<uint64_t, tap_count> taps {};
    float damp_left = 0.0f;
    float damp_right = 0.0f;
    float phase_a = 0.25f;
    float phase_b = 0.0f;
    std::array<float, param_count> current { 0.75f, 0.625f, 0.5f, 0.7f, 0.5f, 0.005f, 0.5f, 0.7f, 1.0f };
    std::array<float, param_count> target = current;
    float smoothing;
    int32_t counter = 0;

    /** The most frames one stage-by-stage run takes. */
    static constexpr int max_run = 128;

private:
    /** How many frames the next run may take: no read of the run may reach a sample the run
        writes. 0 when the modulation is out of its range (the frame path then runs). */
    int RunLimit() const noexcept;
    void ProcessRun (const float* feed, float* outLeft, float* outRight, int n) noexcept;
    void ProcessBlockNarrow (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept;
    void ProcessBlockWide (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept;

    /** Frames a run may take given the fixed line lengths and taps. */
    int fixed_run_limit = 0;

    struct run_scratch_t
    {
        using row = std::array<float, max_run>;
        row decay, dd1, dd2, keep, exc, gain, g1, g2, inc, mod_a, mod_b, diffused;
        std::array<row, line_count> read;  // each line's samples at its read head
        std::array<row, line_count> write; // what each line is given
        std::array<row, tap_count> tap;
    };
    std::unique_ptr<run_scratch_t> scratch = std::make_unique<run_scratch_t>();
};
} // namespace quillarbor
