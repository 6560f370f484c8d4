/*
 * Runs a twelve-line plate reverberator on a mono feed. It can run one frame at a time (Process)
 * or in runs of frames handled stage by stage (ProcessBlock, then ProcessRun). Each line is a
 * power-of-two ring whose read head trails its write head. That lets a run fetch every row it
 * reads up front, compute each stage across the run into scratch rows, and only then write the
 * rows back and advance every head by the run's length. RunLimit sizes each run so no read reaches
 * a slot the run writes; when it gives 0, the frame path takes a single frame. Both paths step the
 * same gliding parameters, 16-frame glide counter, oscillator phases and damping states, so they
 * can alternate mid-block.
 */
#include "dsp/PlateTank.h"

#include "dsp/FilterDesign.h"
#include "dsp/SimdLanes.h"
#include "dsp/SineTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The constructor truncates each tap to whole frames, and each tap must stay shorter than its
// line, or the fixed run limit drops to 0.
const std::array<double, PlateTank::tap_count> PlateTank::tap_seconds {
    0.008937872, 0.099929438, 0.064278754, 0.067067639, 0.066866033, 0.006283391, 0.035818689,
    0.011861161, 0.121870905, 0.041262054, 0.08981553,  0.070931756, 0.011256342, 0.004065724,
};

const std::array<int, PlateTank::tap_count> PlateTank::tap_lines { 9, 9, 10, 11, 5, 6, 7, 5, 5, 6, 7, 9, 10, 11 };

// The sums start from taps 0 and 7 without applying their sign, which works because both signs are
// +1.
const std::array<float, PlateTank::tap_count> PlateTank::tap_signs {
    1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f,
    1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, -1.0f,
};

// Rounds the length to frames and takes the next power of two for the buffer. At 48 kHz and
// 0.004771345 s, length is round(229.02) = 229, ceil(log2 229) = 8, so size is 256 and mask is
// 255. The write head starts at length - 1 with the read head at 0, so a sample is read length - 1
// frames after it is written.
TankDelay::TankDelay (size_t rate, double seconds)
    : length (static_cast<uint64_t> (std::round (static_cast<double> (rate) * seconds))),
      size (uint64_t { 1 } << static_cast<int> (std::ceil (std::log2 (static_cast<float> (length))))),
      mask (size - 1),
      buffer (new float[size] {}),
      write_index (length - 1)
{
}

// The glide is applied once every 16 frames, so its coefficient is derived at a sixteenth of the
// rate.
PlateTank::PlateTank (size_t rate)
    : sample_rate (rate),
      smoothing (1.0f - half_life_coefficient (50.0f, static_cast<float> (rate) * 0.0625f))
{
    for (int k = 0; k < line_count; ++k)
        lines[static_cast<size_t> (k)] = std::make_unique<TankDelay> (rate, line_seconds[static_cast<size_t> (k)]);
    // Taps are truncated, while line lengths are rounded.
    for (int k = 0; k < tap_count; ++k)
        taps[static_cast<size_t> (k)] = static_cast<uint64_t> (static_cast<double> (static_cast<float> (rate)) * tap_seconds[static_cast<size_t> (k)]);

    // A line's read head reads what was written length - 1 frames earlier, a tap what was
    // written length - 1 - tap frames earlier: a run no longer than that reads only samples
    // written before it.
    int64_t limit = max_run;
    for (const auto& line : lines)
        limit = std::min (limit, static_cast<int64_t> (line->length) - 1);
    for (int k = 0; k < tap_count; ++k)
        limit = std::min (limit, static_cast<int64_t> (lines[static_cast<size_t> (tap_lines[static_cast<size_t> (k)])]->length)
                                     - 1 - static_cast<int64_t> (taps[static_cast<size_t> (k)]));
    // A negative limit, such as a tap at or past its line's read end, clamps to 0, which forces
    // the frame path.
    fixed_run_limit = static_cast<int> (std::max (int64_t { 0 }, limit));
}

void PlateTank::Process (float out[2], const float in[2]) noexcept
{
    // Parameters move by a share `smoothing` of their remaining distance on frames where counter
    // is 0, then hold for the next 15 frames; ProcessRun keeps the same counter.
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
    // inc is the phase step per frame with the phase in [0, 1); exc converts the excursion from
    // milliseconds to frames, e.g. 0.7 ms at 48 kHz gives 33.6 frames.
    const float inc = current[mod_rate_hz] / static_cast<float> (sample_rate);
    const float exc = static_cast<float> (sample_rate) * current[mod_excursion_ms] / 1000.0f;
    const float gain = current[output_gain];

    auto z = [&] (int k) noexcept -> float { return lines[static_cast<size_t> (k)]->buffer[lines[static_cast<size_t> (k)]->read_index]; };
    auto write = [&] (int k, float v) noexcept { lines[static_cast<size_t> (k)]->buffer[lines[static_cast<size_t> (k)]->write_index] = v; };

    // ProcessBlock passes the feed in both slots, so this average equals the feed sample.
    const float x = (in[0] + in[1]) * 0.5f;

    // Input diffusion: four lattice all-passes in series.
    const float z0 = z (0), z1 = z (1), z2 = z (2), z3 = z (3);
    // Each w is a line input that folds in the previous stage's output: w1 is g1 × w0 + z0 (stage
    // 1's output) minus g1 × z1.
    const float w0 = x - g1 * z0;
    write (0, w0);
    const float w1 = (w0 - z1) * g1 + z0;
    write (1, w1);
    const float w2 = w1 * g1 + z1 - g2 * z2;
    write (2, w2);
    const float w3 = (w2 - z3) * g2 + z2;
    write (3, w3);
    const float diffused = w3 * g2 + z3;

    // Adding 1 shifts the sine so the read-ahead offset runs from 0 to 2 × exc frames, e.g. 0 to
    // 67.2 at an exc of 33.6.
    const float mod_a = (sine_lookup (sine_table_256, phase_a) + 1.0f) * exc;
    const float mod_b = (sine_lookup (sine_table_256, phase_b) + 1.0f) * exc;

    // One half of the figure-eight: modulated all-pass, delay, damping, decay all-pass, delay.
    auto half = [&] (int allpass, float modulation, float feedback, float& damp_state) noexcept {
        TankDelay& ap = *lines[static_cast<size_t> (allpass)];
        // The offset is split into whole frames and a fraction that linearly interpolates between
        // two adjacent slots.
        const auto offset = static_cast<uint64_t> (modulation);
        const float frac = modulation - static_cast<float> (offset);
        auto read_ahead = [&]() noexcept {
            const float a = ap.buffer[(ap.read_index + offset) & ap.mask];
            const float b = ap.buffer[(ap.read_index + offset + 1) & ap.mask];
            return a + (b - a) * frac;
        };
        const float m = read_ahead();
        // feedback is the other half's last delay output, read at its read head, which gives the
        // figure-eight cross-feed.
        const float v = decay_gain * feedback + diffused + dd1 * m;
        write (allpass, v);
        write (allpass + 1, read_ahead() - dd1 * v);
        // One-pole low-pass: with damp at 0.005, the state keeps 0.995 of each step toward the
        // delay's output.
        damp_state = damp_state + (z (allpass + 1) - damp_state) * (1.0f - damp);
        const float z_decay = z (allpass + 2);
        // The decay all-pass takes -dd2 on its input and +dd2 on its output, the opposite signs of
        // the modulated all-pass.
        const float u = damp_state * decay_gain - dd2 * z_decay;
        write (allpass + 2, u);
        write (allpass + 3, dd2 * u + z_decay);
    };
    // Both feedbacks are read at the read heads, which this frame's writes at the write heads
    // leave untouched.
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
    // The second oscillator runs slightly faster, so the two halves' modulations drift apart
    // instead of moving in step.
    phase_b += inc * 1.0007484f;
    // Subtracting the whole part wraps a non-negative phase back into [0, 1).
    phase_a -= std::trunc (phase_a);
    phase_b -= std::trunc (phase_b);

    for (auto& line : lines)
    {
        // Every head moves by one with a mask wrap, which keeps each line's read-to-write gap
        // fixed.
        line->read_index = (line->read_index + 1) & line->mask;
        line->write_index = (line->write_index + 1) & line->mask;
    }
}

namespace
{
/** n samples of a line from `offset` past its read head, or where it will write next. */
void ReadRow (const TankDelay& line, uint64_t start, float* dest, int n) noexcept
{
    // Example: with size 256, start 250 and n 10, the first copy takes 6 samples and the second
    // takes 4 from index 0.
    start &= line.mask;
    const auto first = static_cast<size_t> (std::min<uint64_t> (static_cast<uint64_t> (n), line.size - start));
    std::memcpy (dest, line.buffer.get() + start, sizeof (float) * first);
    if (static_cast<size_t> (n) > first) // the row wraps around the line's end
        std::memcpy (dest + first, line.buffer.get(), sizeof (float) * (static_cast<size_t> (n) - first));
}

/** Where n samples of a line from `start` on lie: in the line itself, or copied into scratch
    where they wrap around its end. */
const float* RowAt (const TankDelay& line, uint64_t start, float* scratch, int n) noexcept
{
    // The pointer points into the live buffer; ProcessRun relies on no line being written until
    // its run ends.
    start &= line.mask;
    if (start + static_cast<uint64_t> (n) <= line.size)
        return line.buffer.get() + start;
    ReadRow (line, start, scratch, n);
    return scratch;
}

void WriteRow (TankDelay& line, const float* values, int n) noexcept
{
    // Writes n samples from the write head, wrapping at the end; the caller advances write_index
    // afterwards.
    const uint64_t start = line.write_index;
    const auto first = static_cast<size_t> (std::min<uint64_t> (static_cast<uint64_t> (n), line.size - start));
    std::memcpy (line.buffer.get() + start, values, sizeof (float) * first);
    if (static_cast<size_t> (n) > first)
        std::memcpy (line.buffer.get(), values + first, sizeof (float) * (static_cast<size_t> (n) - first));
}
} // namespace

int PlateTank::RunLimit() const noexcept
{
    // The modulated all-passes read up to 2 x excursion + 1 samples ahead of the read head.
    const float excursionMs = std::max (current[mod_excursion_ms], target[mod_excursion_ms]);
    const float lowest = std::min (current[mod_excursion_ms], target[mod_excursion_ms]);
    const float exc = static_cast<float> (sample_rate) * excursionMs / 1000.0f;
    // The negated comparisons also catch NaN and infinity; they return 0 so the frame path runs.
    if (! (lowest >= 0.0f) || ! (exc < 1.0e6f))
        return 0;
    const auto ahead = static_cast<int64_t> (2.0f * exc) + 2;
    int64_t limit = fixed_run_limit;
    for (int k : { 4, 8 })
        limit = std::min (limit, static_cast<int64_t> (lines[static_cast<size_t> (k)]->length) - 1 - ahead);
    return static_cast<int> (std::max (int64_t { 0 }, limit));
}

void PlateTank::ProcessBlock (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept
{
    // kernel_path is fixed when the tank is built, so a block never switches builds partway
    // through.
    if (kernel_path == kernel_path_t::avx2)
        ProcessBlockWide (feed, outLeft, outRight, numFrames);
    else
        ProcessBlockNarrow (feed, outLeft, outRight, numFrames);
}

// The same code built a second time for AVX2, everything it calls in this file inlined into it.
QUILLARBOR_WIDE_TARGET [[gnu::flatten]] void PlateTank::ProcessBlockWide (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept
{
    ProcessBlockNarrow (feed, outLeft, outRight, numFrames);
}

void PlateTank::ProcessBlockNarrow (const float* feed, float* outLeft, float* outRight, int numFrames) noexcept
{
    for (int done = 0; done < numFrames;)
    {
        // RunLimit is taken again before each run because current keeps gliding between runs.
        const int n = std::min (numFrames - done, RunLimit());
        if (n < 1)
        {
            // Feeding the sample in both slots makes Process's average equal to feed[done],
            // matching the run path.
            const float in[2] { feed[done], feed[done] };
            float out[2];
            Process (out, in);
            outLeft[done] = out[0];
            outRight[done] = out[1];
            ++done;
            continue;
        }
        ProcessRun (feed + done, outLeft + done, outRight + done, n);
        done += n;
    }
}

void PlateTank::ProcessRun (const float* feed, float* outLeft, float* outRight, int n) noexcept
{
    auto& s = *scratch;
    const float fs = static_cast<float> (sample_rate);

    // Each line's samples at its read head over the run (nothing is written before the run ends).
    const float* read[line_count];
    // Every row is fetched before any line is written, which the run limit makes valid for the
    // whole run.
    for (int k = 0; k < line_count; ++k)
        read[k] = RowAt (*lines[static_cast<size_t> (k)], lines[static_cast<size_t> (k)]->read_index, s.read[static_cast<size_t> (k)].data(), n);

    // The parameters of every frame: they glide every 16 frames and stand still between, so
    // each stretch between two glides is filled at once.
    for (int i = 0; i < n;)
    {
        if (counter == 0)
            for (int p = 0; p < param_count; ++p)
                current[static_cast<size_t> (p)] += (target[static_cast<size_t> (p)] - current[static_cast<size_t> (p)]) * smoothing;
        // Example: with counter at 10 and n at 20, the first stretch is 6 frames at the current
        // values and ends with counter at 0; the next glides and fills 14 frames, leaving counter
        // at 14.
        const int stretch = std::min (n - i, 16 - counter);
        counter = (counter + stretch) % 16;
        const auto from = static_cast<size_t> (i), to = static_cast<size_t> (i + stretch);
        std::fill (s.decay.begin() + from, s.decay.begin() + to, current[decay]);
        std::fill (s.dd1.begin() + from, s.dd1.begin() + to, current[decay_diffusion_1]);
        std::fill (s.dd2.begin() + from, s.dd2.begin() + to, current[decay_diffusion_2]);
        std::fill (s.keep.begin() + from, s.keep.begin() + to, 1.0f - current[damping]);
        std::fill (s.gain.begin() + from, s.gain.begin() + to, current[output_gain]);
        std::fill (s.g1.begin() + from, s.g1.begin() + to, current[input_diffusion_1]);
        std::fill (s.g2.begin() + from, s.g2.begin() + to, current[input_diffusion_2]);
        std::fill (s.inc.begin() + from, s.inc.begin() + to, current[mod_rate_hz] / fs);
        std::fill (s.exc.begin() + from, s.exc.begin() + to, fs * current[mod_excursion_ms] / 1000.0f);
        i += stretch;
    }

    // The oscillators: only their phases carry over from frame to frame (kept in locals,
    // which the row stores cannot touch).
    float phaseA = phase_a, phaseB = phase_b;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        // The modulation is taken from the phase before stepping it, as in Process, so both paths
        // see the same sequence.
        s.mod_a[k] = (sine_lookup (sine_table_256, phaseA) + 1.0f) * s.exc[k];
        s.mod_b[k] = (sine_lookup (sine_table_256, phaseB) + 1.0f) * s.exc[k];
        phaseA += s.inc[k];
        phaseB += s.inc[k] * 1.0007484f;
        phaseA -= std::trunc (phaseA);
        phaseB -= std::trunc (phaseB);
    }
    phase_a = phaseA;
    phase_b = phaseB;

    // The input diffusion (four lattice all-passes in series) has no recursion: across the
    // frames, four at a time.
    {
        const float* z0 = read[0];
        const float* z1 = read[1];
        const float* z2 = read[2];
        const float* z3 = read[3];
        int i = 0;
#if QUILLARBOR_SIMD
        for (; i + 4 <= n; i += 4)
        {
            const __m128 g1 = _mm_loadu_ps (s.g1.data() + i), g2 = _mm_loadu_ps (s.g2.data() + i);
            const __m128 r0 = _mm_loadu_ps (z0 + i), r1 = _mm_loadu_ps (z1 + i), r2 = _mm_loadu_ps (z2 + i), r3 = _mm_loadu_ps (z3 + i);
            const __m128 f = _mm_loadu_ps (feed + i);
            // (f + f) × 0.5 repeats Process's averaging exactly, keeping the two paths' results
            // identical.
            const __m128 x = _mm_mul_ps (_mm_add_ps (f, f), _mm_set1_ps (0.5f));
            const __m128 w0 = _mm_sub_ps (x, _mm_mul_ps (g1, r0));
            const __m128 w1 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (w0, r1), g1), r0);
            const __m128 w2 = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (w1, g1), r1), _mm_mul_ps (g2, r2));
            const __m128 w3 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (w2, r3), g2), r2);
            _mm_storeu_ps (s.write[0].data() + i, w0);
            _mm_storeu_ps (s.write[1].data() + i, w1);
            _mm_storeu_ps (s.write[2].data() + i, w2);
            _mm_storeu_ps (s.write[3].data() + i, w3);
            _mm_storeu_ps (s.diffused.data() + i, _mm_add_ps (_mm_mul_ps (w3, g2), r3));
        }
#endif
        for (; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            const float g1 = s.g1[k], g2 = s.g2[k];
            const float x = (feed[i] + feed[i]) * 0.5f;
            const float w0 = x - g1 * z0[i];
            const float w1 = (w0 - z1[i]) * g1 + z0[i];
            const float w2 = w1 * g1 + z1[i] - g2 * z2[i];
            const float w3 = (w2 - z3[i]) * g2 + z2[i];
            s.write[0][k] = w0;
            s.write[1][k] = w1;
            s.write[2][k] = w2;
            s.write[3][k] = w3;
            s.diffused[k] = w3 * g2 + z3[i];
        }
    }

    // The two halves of the figure-eight: modulated all-pass, delay, damping, decay all-pass, delay.
    const auto modulatedAllPass = [&] (int allpass, const float* modulation, const float* feedback) noexcept
    {
        const TankDelay& ap = *lines[static_cast<size_t> (allpass)];
        float* apOut = s.write[static_cast<size_t> (allpass)].data();
        float* delayIn = s.write[static_cast<size_t> (allpass + 1)].data();
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            // A run's modulation lies in [0, 2e6] (RunLimit), where going through int64 converts
            // exactly as going through uint64, without the unsigned conversion's range tests.
            const auto whole = static_cast<int64_t> (modulation[i]);
            const auto offset = static_cast<uint64_t> (whole);
            const float frac = modulation[i] - static_cast<float> (whole);
            // Frame i's read head is read_index + i. The buffer is read directly, not through a
            // row, because the read-ahead reaches past n; the run limit keeps it short of the
            // run's writes.
            const uint64_t at = ap.read_index + static_cast<uint64_t> (i) + offset;
            const float a = ap.buffer[at & ap.mask];
            const float b = ap.buffer[(at + 1) & ap.mask];
            const float m = a + (b - a) * frac;
            const float v = s.decay[k] * feedback[i] + s.diffused[k] + s.dd1[k] * m;
            apOut[k] = v;
            // This uses the interpolated read m where Process reads again after its write; both
            // agree while the read stays short of the write head.
            delayIn[k] = m - s.dd1[k] * v;
        }
    };
    modulatedAllPass (4, s.mod_a.data(), read[11]);
    modulatedAllPass (8, s.mod_b.data(), read[7]);

    // Both halves' damping and decay all-passes in one pass: the two damping recursions are
    // independent chains, so one runs in the other's latency instead of after it.
    {
        const float* delayOutL = read[5];
        const float* decayOutL = read[6];
        float* decayInL = s.write[6].data();
        float* lastInL = s.write[7].data();
        const float* delayOutR = read[9];
        const float* decayOutR = read[10];
        float* decayInR = s.write[10].data();
        float* lastInR = s.write[11].data();
        float stateL = damp_left, stateR = damp_right;
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            // The two damping chains depend only on their own previous state, so interleaving them
            // changes no result.
            stateL = stateL + (delayOutL[i] - stateL) * s.keep[k];
            stateR = stateR + (delayOutR[i] - stateR) * s.keep[k];
            const float uL = stateL * s.decay[k] - s.dd2[k] * decayOutL[i];
            const float uR = stateR * s.decay[k] - s.dd2[k] * decayOutR[i];
            decayInL[k] = uL;
            decayInR[k] = uR;
            lastInL[k] = s.dd2[k] * uL + decayOutL[i];
            lastInR[k] = s.dd2[k] * uR + decayOutR[i];
        }
        // The states are written back so the next run or frame continues the same recursions.
        damp_left = stateL;
        damp_right = stateR;
    }

    const float* tap[tap_count];
    for (int k = 0; k < tap_count; ++k)
    {
        const TankDelay& line = *lines[static_cast<size_t> (tap_lines[static_cast<size_t> (k)])];
        // A tap row starts at its read head plus the tap offset; the fixed run limit keeps it
        // short of the write head.
        tap[k] = RowAt (line, line.read_index + taps[static_cast<size_t> (k)], s.tap[static_cast<size_t> (k)].data(), n);
    }
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        // The taps are summed in Process's order, so the float rounding matches too.
        float left = tap[0][k];
        for (size_t t = 1; t < 7; ++t)
            left += tap_signs[t] * tap[t][k];
        float right = tap[7][k];
        for (size_t t = 8; t < tap_count; ++t)
            right += tap_signs[t] * tap[t][k];
        outLeft[i] = s.gain[k] * left;
        outRight[i] = s.gain[k] * right;
    }

    for (int k = 0; k < line_count; ++k)
    {
        auto& line = *lines[static_cast<size_t> (k)];
        // This is the run's only write to the lines, made after every read; both heads then
        // advance by n.
        WriteRow (line, s.write[static_cast<size_t> (k)].data(), n);
        line.read_index = (line.read_index + static_cast<uint64_t> (n)) & line.mask;
        line.write_index = (line.write_index + static_cast<uint64_t> (n)) & line.mask;
    }
}

void PlateTank::Reset() noexcept
{
    // Zeroing the buffers suffices, since the read-to-write gaps stay intact with the indices
    // unchanged.
    for (auto& line : lines)
        std::fill (line->buffer.get(), line->buffer.get() + line->size, 0.0f);
    damp_left = 0.0f;
    damp_right = 0.0f;
    // The two oscillators restart a quarter of the phase range apart; counter and parameters keep
    // their values.
    phase_a = 0.25f;
    phase_b = 0.0f;
}
} // namespace quillarbor
