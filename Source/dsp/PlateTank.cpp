#include "dsp/PlateTank.h"

#include "dsp/FilterDesign.h"
#include "dsp/SineTables.h"

#include <algorithm>
#include <cmath>

namespace quillarbor
{
const std::array<double, PlateTank::line_count> PlateTank::line_seconds {
    0.004771345, // input diffuser 1
    0.003595309, // input diffuser 2
    0.012734787, // input diffuser 3
    0.009307483, // input diffuser 4
    0.022579886, // left modulated all-pass
    0.149625349, // left delay 1
    0.060481839, // left decay all-pass
    0.1249958,   // left delay 2
    0.030509727, // right modulated all-pass
    0.141695508, // right delay 1
    0.089244313, // right decay all-pass
    0.106280031, // right delay 2
};

const std::array<double, PlateTank::tap_count> PlateTank::tap_seconds {
    0.008937872, 0.099929438, 0.064278754, 0.067067639, 0.066866033, 0.006283391, 0.035818689,
    0.011861161, 0.121870905, 0.041262054, 0.08981553,  0.070931756, 0.011256342, 0.004065724,
};

const std::array<int, PlateTank::tap_count> PlateTank::tap_lines { 9, 9, 10, 11, 5, 6, 7, 5, 5, 6, 7, 9, 10, 11 };

const std::array<float, PlateTank::tap_count> PlateTank::tap_signs {
    1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f,
    1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f,
};

TankDelay::TankDelay (size_t rate, double seconds)
    : length (static_cast<uint64_t> (std::round (static_cast<double> (rate) * seconds))),
      size (uint64_t { 1 } << static_cast<int> (std::ceil (std::log2 (static_cast<float> (length))))),
      mask (size - 1),
      buffer (new float[size] {}),
      write_index (length - 1)
{
}

PlateTank::PlateTank (size_t rate)
    : sample_rate (rate),
      smoothing (1.0f - half_life_coefficient (50.0f, static_cast<float> (rate) * 0.0625f))
{
    for (int k = 0; k < line_count; ++k)
        lines[static_cast<size_t> (k)] = std::make_unique<TankDelay> (rate, line_seconds[static_cast<size_t> (k)]);
    for (int k = 0; k < tap_count; ++k)
        taps[static_cast<size_t> (k)] = static_cast<uint64_t> (static_cast<double> (static_cast<float> (rate)) * tap_seconds[static_cast<size_t> (k)]);
}

void PlateTank::Process (float out[2], const float in[2]) noexcept
{
    if (counter == 0)
        for (int i = 0; i < param_count; ++i)
            current[static_cast<size_t> (i)] += (target[static_cast<size_t> (i)] - current[static_cast<size_t> (i)]) * smoothing;
    counter = (counter + 1) % 16;

    const float g1 = current[input_diffusion_1];
    const float g2 = current[input_diffusion_2];
    const float decay_gain = current[decay];
    const float dd1 = current[decay_diffusion_1];
    const float dd2 = current[decay_diffusion_2];
    const float damp = current[damping];
    const float inc = current[mod_rate_hz] / static_cast<float> (sample_rate);
    const float exc = static_cast<float> (sample_rate) * current[mod_excursion_ms] / 1000.0f;
    const float gain = current[output_gain];

    auto z = [&] (int k) noexcept -> float { return lines[static_cast<size_t> (k)]->buffer[lines[static_cast<size_t> (k)]->read_index]; };
    auto write = [&] (int k, float v) noexcept { lines[static_cast<size_t> (k)]->buffer[lines[static_cast<size_t> (k)]->write_index] = v; };

    const float x = (in[0] + in[1]) * 0.5f;

    // Input diffusion: four lattice all-passes in series.
    const float z0 = z (0), z1 = z (1), z2 = z (2), z3 = z (3);
    const float w0 = x - g1 * z0;
    write (0, w0);
    const float w1 = (w0 - z1) * g1 + z0;
    write (1, w1);
    const float w2 = w1 * g1 + z1 - g2 * z2;
    write (2, w2);
    const float w3 = (w2 - z3) * g2 + z2;
    write (3, w3);
    const float diffused = w3 * g2 + z3;

    const float mod_a = (sine_lookup (sine_table_256, phase_a) + 1.0f) * exc;
    const float mod_b = (sine_lookup (sine_table_256, phase_b) + 1.0f) * exc;

    // One half of the figure-eight: modulated all-pass, delay, damping, decay all-pass, delay.
    auto half = [&] (int allpass, float modulation, float feedback, float& damp_state) noexcept {
        TankDelay& ap = *lines[static_cast<size_t> (allpass)];
        const auto offset = static_cast<uint64_t> (modulation);
        const float frac = modulation - static_cast<float> (offset);
        auto read_ahead = [&]() noexcept {
            const float a = ap.buffer[(ap.read_index + offset) & ap.mask];
            const float b = ap.buffer[(ap.read_index + offset + 1) & ap.mask];
            return a + (b - a) * frac;
        };
        const float m = read_ahead();
        const float v = decay_gain * feedback + diffused + dd1 * m;
        write (allpass, v);
        write (allpass + 1, read_ahead() - dd1 * v);
        damp_state = damp_state + (z (allpass + 1) - damp_state) * (1.0f - damp);
        const float z_decay = z (allpass + 2);
        const float u = damp_state * decay_gain - dd2 * z_decay;
        write (allpass + 2, u);
        write (allpass + 3, dd2 * u + z_decay);
    };
    half (4, mod_a, z (11), damp_left);
    half (8, mod_b, z (7), damp_right);

    auto tap = [&] (int k) noexcept {
        const TankDelay& line = *lines[static_cast<size_t> (tap_lines[static_cast<size_t> (k)])];
        return line.buffer[(line.read_index + taps[static_cast<size_t> (k)]) & line.mask];
    };
    float left = tap (0);
    for (int k = 1; k < 7; ++k)
        left += tap_signs[static_cast<size_t> (k)] * tap (k);
    float right = tap (7);
    for (int k = 8; k < tap_count; ++k)
        right += tap_signs[static_cast<size_t> (k)] * tap (k);
    out[0] = gain * left;
    out[1] = gain * right;

    phase_a += inc;
    phase_b += inc * 1.0007484f;
    phase_a -= std::trunc (phase_a);
    phase_b -= std::trunc (phase_b);

    for (auto& line : lines)
    {
        line->read_index = (line->read_index + 1) & line->mask;
        line->write_index = (line->write_index + 1) & line->mask;
    }
}

void PlateTank::Reset() noexcept
{
    for (auto& line : lines)
        std::fill (line->buffer.get(), line->buffer.get() + line->size, 0.0f);
    damp_left = 0.0f;
    damp_right = 0.0f;
    phase_a = 0.25f;
    phase_b = 0.0f;
}
} // namespace quillarbor
