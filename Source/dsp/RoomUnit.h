#pragma once

#include "dsp/SimdLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace quillarbor
{
/** One of the reverb's two room units, used in mono: JUCE's juce::Reverb (eight damped
    combs in parallel, four all-passes in series, its tunings, scale factors and 10 ms
    parameter ramps) reduced to its mono path. It computes exactly what juce::Reverb's
    processMono computes; only each line's read position wraps by a compare instead of an
    integer division, which in the original costs more than the rest of the reverb put
    together. Parameters are juce::Reverb::Parameters and behave the same.

    processMono runs a block stage by stage: every line is at least as long as a run, so
    all that a run reads from a line was written before the run; the eight combs' damping
    filters run side by side in SIMD lanes, the sums and all-passes across the frames.
    Each value is computed with the same operations in the same order as frame by frame. */
class RoomUnit
{
public:
    RoomUnit()
    {
        setParameters (juce::Reverb::Parameters());
        setSampleRate (44100.0);
    }

    const juce::Reverb::Parameters& getParameters() const noexcept { return parameters; }

    void setParameters (const juce::Reverb::Parameters& newParams) noexcept
    {
        const float wetScaleFactor = 3.0f;
        const float dryScaleFactor = 2.0f;

        const float wet = newParams.wetLevel * wetScaleFactor;
        dry_gain.setTargetValue (newParams.dryLevel * dryScaleFactor);
        wet_gain.setTargetValue (0.5f * wet * (1.0f + newParams.width));

        gain = isFrozen (newParams.freezeMode) ? 0.0f : 0.015f;
        parameters = newParams;
        updateDamping();
    }

    /** Sizes the lines for a rate (as juce::Reverb does for its first channel) and sets the
        ramp lengths; the lines are cleared. Allocates: call when building only. */
    void setSampleRate (double sampleRate)
    {
        static constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
        static constexpr short allPassTunings[] = { 556, 441, 341, 225 };
        const int intSampleRate = static_cast<int> (sampleRate);

        int shortest = max_run;
        for (size_t i = 0; i < comb.size(); ++i)
        {
            comb[i].setSize ((intSampleRate * combTunings[i]) / 44100);
            shortest = std::min (shortest, (intSampleRate * combTunings[i]) / 44100);
        }
        for (size_t i = 0; i < all_pass.size(); ++i)
        {
            all_pass[i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
            shortest = std::min (shortest, (intSampleRate * allPassTunings[i]) / 44100);
        }
        run_length = std::max (1, shortest);

        const double smoothTime = 0.01;
        damping.reset (sampleRate, smoothTime);
        feedback.reset (sampleRate, smoothTime);
        dry_gain.reset (sampleRate, smoothTime);
        wet_gain.reset (sampleRate, smoothTime);
    }

    void reset() noexcept
    {
        for (auto& c : comb)
            c.clear();
        for (auto& a : all_pass)
            a.clear();
    }

    void processMono (float* const samples, const int numSamples) noexcept
    {
        // A few frames (the engine's per-frame path) cost less one by one than as a run.
        if (numSamples < min_run)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float input = samples[i] * gain;
                float output = 0;

                const float damp = damping.getNextValue();
                const float feedbck = feedback.getNextValue();

                for (auto& c : comb) // in parallel
                    output += c.process (input, damp, feedbck);

                for (auto& a : all_pass) // in series
                    output = a.process (output);

                const float dry = dry_gain.getNextValue();
                const float wet1 = wet_gain.getNextValue();

                samples[i] = output * wet1 + samples[i] * dry;
            }
            return;
        }

        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (run_length, numSamples - done);
            ProcessRun (samples + done, n);
            done += n;
        }
    }

    /** processMono of two distinct units over blocks of the same length, with exactly the same
        results: the units run the same runs side by side. */
    static void ProcessMonoPair (RoomUnit& a, float* samplesA, RoomUnit& b, float* samplesB, const int numSamples) noexcept
    {
        if (numSamples < min_run || &a == &b)
        {
            a.processMono (samplesA, numSamples);
            b.processMono (samplesB, numSamples);
            return;
        }
        RoomUnit* const units[2] { &a, &b };
        const int runLength = std::min (a.run_length, b.run_length);
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (runLength, numSamples - done);
            float* const block[2] { samplesA + done, samplesB + done };
            ProcessRuns<2> (units, block, n);
            done += n;
        }
    }

private:
    static bool isFrozen (const float freezeMode) noexcept { return freezeMode >= 0.5f; }

    void updateDamping() noexcept
    {
        const float roomScaleFactor = 0.28f;
        const float roomOffset = 0.7f;
        const float dampScaleFactor = 0.4f;

        if (isFrozen (parameters.freezeMode))
            setDamping (0.0f, 1.0f);
        else
            setDamping (parameters.damping * dampScaleFactor, parameters.roomSize * roomScaleFactor + roomOffset);
    }

    void setDamping (const float dampingToUse, const float roomSizeToUse) noexcept
    {
        damping.setTargetValue (dampingToUse);
        feedback.setTargetValue (roomSizeToUse);
    }

    static constexpr int max_run = 128;
    static constexpr int min_run = 8;

    /** Fills values[0 .. n-1] with a smoothed value's next n values; true when they are all
        the same (the value is not moving). */
    static bool NextValues (juce::SmoothedValue<float>& value, float* values, int n) noexcept
    {
        if (! value.isSmoothing())
        {
            std::fill (values, values + n, value.getTargetValue());
            return true;
        }
        for (int i = 0; i < n; ++i)
            values[i] = value.getNextValue();
        return false;
    }

    /** n frames, n no longer than any line. */
    void ProcessRun (float* const samples, const int n) noexcept
    {
        RoomUnit* const unit[1] { this };
        float* const block[1] { samples };
        ProcessRuns<1> (unit, block, n);
    }

    /** The same run of n frames in each unit (n no longer than any of their lines), their
        comb recursions side by side. */
    template <int units>
    static void ProcessRuns (RoomUnit* const* unit, float* const* samples, const int n) noexcept
    {
        bool steady = true;
        for (int u = 0; u < units; ++u)
            steady = unit[u]->BeginRun (samples[u], n) && steady;
        if (steady)
            RunCombFilters<units, true> (unit, n);
        else
            RunCombFilters<units, false> (unit, n);
        for (int u = 0; u < units; ++u)
            unit[u]->EndRun (samples[u], n);
    }

    /** A run up to the combs' damping filters: the ramps' values, the scaled input and what
        the combs output (their rows, summed in comb order). True when damping and feedback
        stand still over the run. */
    bool BeginRun (const float* const samples, const int n) noexcept
    {
        const bool steadyDamping = NextValues (damping, run_damp.data(), n);
        const bool steadyFeedback = NextValues (feedback, run_feedback.data(), n);
        NextValues (dry_gain, run_dry.data(), n);
        NextValues (wet_gain, run_wet.data(), n);

        float* const input = run_input.data();
        float* const output = run_output.data();
        for (int i = 0; i < n; ++i)
            input[i] = samples[i] * gain;

        // What each comb outputs over the run: its samples from one length ago, where they lie.
        for (size_t c = 0; c < comb.size(); ++c)
            run_rows[c] = comb[c].BeginRun (comb_rows[c].data(), n);
        for (int i = 0; i < n; ++i)
            output[i] = 0;
        for (size_t c = 0; c < comb.size(); ++c) // in parallel, summed in comb order
            for (int i = 0; i < n; ++i)
                output[i] += run_rows[c][i];
        return steadyDamping && steadyFeedback;
    }

    /** A run after the damping filters: what each comb writes back, the all-passes and the mix. */
    void EndRun (float* const samples, const int n) noexcept
    {
        for (size_t c = 0; c < comb.size(); ++c)
            comb[c].EndRun (run_rows[c], n);

        float* const output = run_output.data();
        for (auto& a : all_pass) // in series
            a.ProcessRun (output, n, all_pass_row.data());

        for (int i = 0; i < n; ++i)
            samples[i] = output[i] * run_wet[static_cast<size_t> (i)] + samples[i] * run_dry[static_cast<size_t> (i)];
    }

    /** Turns each comb's row of outputs into its row of values to write back, frame after
        frame: last = out * (1 - damp) + last * damp; temp = input + last * feedback, each
        undenormalised as the comb does. */
    template <int units, bool steady>
    static void RunCombFilters (RoomUnit* const* unit, const int n) noexcept
    {
        static_assert (units == 1 || units == 2);
#if QUILLARBOR_SIMD
        // Each unit's two groups of four combs in the same pass, and both units' when there
        // are two: their recursions are independent chains, so each runs in the others'
        // latency instead of after them.
        struct lanes_t
        {
            float* rows[8];
            const float* input;
            const float* damp;
            const float* feedbck;
            // Steady damping and feedback (every value of the run the same) are broadcast once.
            __m128 steady_damp, steady_keep, steady_feedback;
            __m128 last_a, last_b;

            explicit lanes_t (RoomUnit& u) noexcept
                : input (u.run_input.data()), damp (u.run_damp.data()), feedbck (u.run_feedback.data()),
                  steady_damp (_mm_set1_ps (u.run_damp[0])), steady_keep (_mm_set1_ps (1.0f - u.run_damp[0])),
                  steady_feedback (_mm_set1_ps (u.run_feedback[0])),
                  last_a (_mm_setr_ps (u.comb[0].last, u.comb[1].last, u.comb[2].last, u.comb[3].last)),
                  last_b (_mm_setr_ps (u.comb[4].last, u.comb[5].last, u.comb[6].last, u.comb[7].last))
            {
                for (int k = 0; k < 8; ++k)
                    rows[k] = u.run_rows[static_cast<size_t> (k)];
            }

            void Keep (RoomUnit& u) const noexcept
            {
                alignas (16) float l[8];
                _mm_store_ps (l, last_a);
                _mm_store_ps (l + 4, last_b);
                for (int k = 0; k < 8; ++k)
                    u.comb[static_cast<size_t> (k)].last = l[k];
            }

            /** Frame i of both groups: outA, outB hold the combs' outputs and receive what they write. */
            inline void Step (__m128& outA, __m128& outB, int i) noexcept
            {
                const __m128 tenth = _mm_set1_ps (0.1f);
                const __m128 d = steady ? steady_damp : _mm_set1_ps (damp[i]);
                const __m128 keep = steady ? steady_keep : _mm_set1_ps (1.0f - damp[i]);
                const __m128 in = _mm_set1_ps (input[i]);
                const __m128 fb = steady ? steady_feedback : _mm_set1_ps (feedbck[i]);
                last_a = _mm_add_ps (_mm_mul_ps (outA, keep), _mm_mul_ps (last_a, d));
                last_b = _mm_add_ps (_mm_mul_ps (outB, keep), _mm_mul_ps (last_b, d));
                last_a = _mm_sub_ps (_mm_add_ps (last_a, tenth), tenth);
                last_b = _mm_sub_ps (_mm_add_ps (last_b, tenth), tenth);
                outA = _mm_sub_ps (_mm_add_ps (_mm_add_ps (in, _mm_mul_ps (last_a, fb)), tenth), tenth);
                outB = _mm_sub_ps (_mm_add_ps (_mm_add_ps (in, _mm_mul_ps (last_b, fb)), tenth), tenth);
            }

            /** Frames i to i + 3 of one group of four combs, as four frame vectors. */
            static void LoadFrames (float* const* group, int i, __m128 (&v)[4]) noexcept
            {
                for (int k = 0; k < 4; ++k)
                    v[k] = _mm_loadu_ps (group[k] + i);
                _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
            }

            static void StoreFrames (float* const* group, int i, __m128 (&v)[4]) noexcept
            {
                _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
                for (int k = 0; k < 4; ++k)
                    _mm_storeu_ps (group[k] + i, v[k]);
            }

            /** Frame i alone. */
            void StepOne (int i) noexcept
            {
                __m128 a = _mm_setr_ps (rows[0][i], rows[1][i], rows[2][i], rows[3][i]);
                __m128 b = _mm_setr_ps (rows[4][i], rows[5][i], rows[6][i], rows[7][i]);
                Step (a, b, i);
                alignas (16) float t[8];
                _mm_store_ps (t, a);
                _mm_store_ps (t + 4, b);
                for (int k = 0; k < 8; ++k)
                    rows[k][i] = t[k];
            }
        };

        lanes_t first (*unit[0]);
        lanes_t second (*unit[units - 1]);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            __m128 a0[4], b0[4], a1[4], b1[4];
            lanes_t::LoadFrames (first.rows, i, a0);
            lanes_t::LoadFrames (first.rows + 4, i, b0);
            if constexpr (units == 2)
            {
                lanes_t::LoadFrames (second.rows, i, a1);
                lanes_t::LoadFrames (second.rows + 4, i, b1);
            }
            for (int k = 0; k < 4; ++k)
            {
                first.Step (a0[k], b0[k], i + k);
                if constexpr (units == 2)
                    second.Step (a1[k], b1[k], i + k);
            }
            lanes_t::StoreFrames (first.rows, i, a0);
            lanes_t::StoreFrames (first.rows + 4, i, b0);
            if constexpr (units == 2)
            {
                lanes_t::StoreFrames (second.rows, i, a1);
                lanes_t::StoreFrames (second.rows + 4, i, b1);
            }
        }
        for (; i < n; ++i)
        {
            first.StepOne (i);
            if constexpr (units == 2)
                second.StepOne (i);
        }
        first.Keep (*unit[0]);
        if constexpr (units == 2)
            second.Keep (*unit[1]);
#else
        for (int u = 0; u < units; ++u)
        {
            const float* input = unit[u]->run_input.data();
            const float* damp = unit[u]->run_damp.data();
            const float* feedbck = unit[u]->run_feedback.data();
            for (size_t k = 0; k < 8; ++k)
            {
                auto& c = unit[u]->comb[k];
                float* row = unit[u]->run_rows[k];
                for (int i = 0; i < n; ++i)
                {
                    c.last = (row[i] * (1.0f - damp[i])) + (c.last * damp[i]);
                    JUCE_UNDENORMALISE (c.last);
                    float temp = input[i] + (c.last * feedbck[i]);
                    JUCE_UNDENORMALISE (temp);
                    row[i] = temp;
                }
            }
        }
#endif
    }

    class CombFilter
    {
    public:
        void setSize (const int newSize)
        {
            if (newSize != size)
            {
                index = 0;
                buffer = std::make_unique<float[]> (static_cast<size_t> (newSize));
                size = newSize;
            }
            clear();
        }

        void clear() noexcept
        {
            last = 0;
            std::fill (buffer.get(), buffer.get() + size, 0.0f);
        }

        /** Where the next n samples that process would output lie (n <= size), to be replaced
            by what it would write there: in the line itself, or, when the run wraps around the
            line's end, copied into scratch. */
        float* BeginRun (float* scratch, const int n) noexcept
        {
            if (index + n <= size)
                return buffer.get() + index;
            ReadRun (scratch, n);
            return scratch;
        }

        /** After BeginRun: stores the run's row where process would write it and moves on. */
        void EndRun (const float* row, const int n) noexcept
        {
            if (row != buffer.get() + index)
            {
                WriteRun (row, n);
                return;
            }
            index += n;
            if (index >= size)
                index -= size;
        }

        /** The next n samples that process would output (n <= size), without moving. */
        void ReadRun (float* dest, const int n) const noexcept
        {
            const int first = std::min (n, size - index);
            std::memcpy (dest, buffer.get() + index, sizeof (float) * static_cast<size_t> (first));
            if (n > first) // the run wraps around the line's end
                std::memcpy (dest + first, buffer.get(), sizeof (float) * static_cast<size_t> (n - first));
        }

        /** Stores n values where process would write them and moves on by n (n <= size). */
        void WriteRun (const float* values, const int n) noexcept
        {
            const int first = std::min (n, size - index);
            std::memcpy (buffer.get() + index, values, sizeof (float) * static_cast<size_t> (first));
            if (n > first)
                std::memcpy (buffer.get(), values + first, sizeof (float) * static_cast<size_t> (n - first));
            index += n;
            if (index >= size)
                index -= size;
        }

        float last = 0.0f;

        float process (const float input, const float damp, const float feedbackLevel) noexcept
        {
            const float output = buffer[static_cast<size_t> (index)];
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);

            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            buffer[static_cast<size_t> (index)] = temp;
            if (++index == size)
                index = 0;
            return output;
        }

    private:
        std::unique_ptr<float[]> buffer;
        int size = 0, index = 0;
    };

    class AllPassFilter
    {
    public:
        void setSize (const int newSize)
        {
            if (newSize != size)
            {
                index = 0;
                buffer = std::make_unique<float[]> (static_cast<size_t> (newSize));
                size = newSize;
            }
            clear();
        }

        void clear() noexcept { std::fill (buffer.get(), buffer.get() + size, 0.0f); }

        /** process over n frames in place (n <= size): every value read was written before
            the run, so the reads, sums and writes each run across the frames. */
        void ProcessRun (float* samples, const int n, float* scratch) noexcept
        {
            // The run's slots are read and then written in place: in the line itself unless
            // the run wraps around its end.
            const int first = std::min (n, size - index);
            float* const row = n == first ? buffer.get() + index : scratch;
            if (row == scratch)
            {
                std::memcpy (scratch, buffer.get() + index, sizeof (float) * static_cast<size_t> (first));
                std::memcpy (scratch + first, buffer.get(), sizeof (float) * static_cast<size_t> (n - first));
            }
            int i = 0;
#if QUILLARBOR_SIMD
            // Four frames at a time: the same operations on each.
            const __m128 half = _mm_set1_ps (0.5f), tenth = _mm_set1_ps (0.1f);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 bufferedValue = _mm_loadu_ps (row + i);
                const __m128 input = _mm_loadu_ps (samples + i);
                const __m128 temp = _mm_sub_ps (_mm_add_ps (_mm_add_ps (input, _mm_mul_ps (bufferedValue, half)), tenth), tenth);
                _mm_storeu_ps (row + i, temp);
                _mm_storeu_ps (samples + i, _mm_sub_ps (bufferedValue, input));
            }
#endif
            for (; i < n; ++i)
            {
                const float bufferedValue = row[i];
                const float input = samples[i];
                float temp = input + (bufferedValue * 0.5f);
                JUCE_UNDENORMALISE (temp);
                row[i] = temp;
                samples[i] = bufferedValue - input;
            }
            if (row == scratch)
            {
                std::memcpy (buffer.get() + index, scratch, sizeof (float) * static_cast<size_t> (first));
                std::memcpy (buffer.get(), scratch + first, sizeof (float) * static_cast<size_t> (n - first));
            }
            index += n;
            if (index >= size)
                index -= size;
        }

        float process (const float input) noexcept
        {
            const float bufferedValue = buffer[static_cast<size_t> (index)];
            float temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            buffer[static_cast<size_t> (index)] = temp;
            if (++index == size)
                index = 0;
            return bufferedValue - input;
        }

    private:
        std::unique_ptr<float[]> buffer;
        int size = 0, index = 0;
    };

    juce::Reverb::Parameters parameters;
    float gain = 0.0f;
    std::array<CombFilter, 8> comb;
    std::array<AllPassFilter, 4> all_pass;
    juce::SmoothedValue<float> damping, feedback, dry_gain, wet_gain;

    int run_length = 1;
    std::array<std::array<float, max_run>, 8> comb_rows {};
    /** Each comb's row in the current run: in its line, or in comb_rows where the run wraps. */
    std::array<float*, 8> run_rows {};
    std::array<float, max_run> all_pass_row {}, run_input {}, run_output {};
    std::array<float, max_run> run_damp {}, run_feedback {}, run_dry {}, run_wet {};
};
} // namespace quillarbor
