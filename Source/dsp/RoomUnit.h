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
        float* const input = run_input.data();
        float* const output = run_output.data();
        float* const damp = run_damp.data();
        float* const feedbck = run_feedback.data();
        float* const dry = run_dry.data();
        float* const wet1 = run_wet.data();
        const bool steadyDamping = NextValues (damping, damp, n);
        const bool steadyFeedback = NextValues (feedback, feedbck, n);
        NextValues (dry_gain, dry, n);
        NextValues (wet_gain, wet1, n);

        for (int i = 0; i < n; ++i)
            input[i] = samples[i] * gain;

        // What each comb outputs over the run: its samples from one length ago.
        for (size_t c = 0; c < comb.size(); ++c)
            comb[c].ReadRun (comb_rows[c].data(), n);
        for (int i = 0; i < n; ++i)
            output[i] = 0;
        for (size_t c = 0; c < comb.size(); ++c) // in parallel, summed in comb order
            for (int i = 0; i < n; ++i)
                output[i] += comb_rows[c][static_cast<size_t> (i)];

        // The damping filters, then what each comb writes back.
        if (steadyDamping && steadyFeedback)
            RunCombFilters<true> (input, damp, feedbck, n);
        else
            RunCombFilters<false> (input, damp, feedbck, n);
        for (size_t c = 0; c < comb.size(); ++c)
            comb[c].WriteRun (comb_rows[c].data(), n);

        for (auto& a : all_pass) // in series
            a.ProcessRun (output, n, all_pass_row.data());

        for (int i = 0; i < n; ++i)
            samples[i] = output[i] * wet1[i] + samples[i] * dry[i];
    }

    /** Turns each comb's row of outputs into its row of values to write back, frame after
        frame: last = out * (1 - damp) + last * damp; temp = input + last * feedback, each
        undenormalised as the comb does. */
    template <bool steady>
    void RunCombFilters (const float* input, const float* damp, const float* feedbck, const int n) noexcept
    {
        // Steady damping and feedback (every value of the run the same) are broadcast once.
        [[maybe_unused]] const float steadyDamp = damp[0], steadyKeep = 1.0f - damp[0], steadyFeedback = feedbck[0];
#if QUILLARBOR_SIMD
        // Both groups of four combs in the same pass: their recursions are independent
        // chains, so the second one runs in the first one's latency instead of after it.
        float* rows[8];
        for (int k = 0; k < 8; ++k)
            rows[k] = comb_rows[static_cast<size_t> (k)].data();
        const __m128 tenth = _mm_set1_ps (0.1f);
        __m128 lastA = _mm_setr_ps (comb[0].last, comb[1].last, comb[2].last, comb[3].last);
        __m128 lastB = _mm_setr_ps (comb[4].last, comb[5].last, comb[6].last, comb[7].last);
        const auto step = [&] (__m128& outA, __m128& outB, int i) noexcept
        {
            const __m128 d = _mm_set1_ps (steady ? steadyDamp : damp[i]);
            const __m128 keep = _mm_set1_ps (steady ? steadyKeep : 1.0f - damp[i]);
            const __m128 in = _mm_set1_ps (input[i]);
            const __m128 fb = _mm_set1_ps (steady ? steadyFeedback : feedbck[i]);
            lastA = _mm_add_ps (_mm_mul_ps (outA, keep), _mm_mul_ps (lastA, d));
            lastB = _mm_add_ps (_mm_mul_ps (outB, keep), _mm_mul_ps (lastB, d));
            lastA = _mm_sub_ps (_mm_add_ps (lastA, tenth), tenth);
            lastB = _mm_sub_ps (_mm_add_ps (lastB, tenth), tenth);
            outA = _mm_sub_ps (_mm_add_ps (_mm_add_ps (in, _mm_mul_ps (lastA, fb)), tenth), tenth);
            outB = _mm_sub_ps (_mm_add_ps (_mm_add_ps (in, _mm_mul_ps (lastB, fb)), tenth), tenth);
        };
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            __m128 a0 = _mm_loadu_ps (rows[0] + i), a1 = _mm_loadu_ps (rows[1] + i);
            __m128 a2 = _mm_loadu_ps (rows[2] + i), a3 = _mm_loadu_ps (rows[3] + i);
            __m128 b0 = _mm_loadu_ps (rows[4] + i), b1 = _mm_loadu_ps (rows[5] + i);
            __m128 b2 = _mm_loadu_ps (rows[6] + i), b3 = _mm_loadu_ps (rows[7] + i);
            _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
            _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
            step (a0, b0, i);
            step (a1, b1, i + 1);
            step (a2, b2, i + 2);
            step (a3, b3, i + 3);
            _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
            _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
            _mm_storeu_ps (rows[0] + i, a0);
            _mm_storeu_ps (rows[1] + i, a1);
            _mm_storeu_ps (rows[2] + i, a2);
            _mm_storeu_ps (rows[3] + i, a3);
            _mm_storeu_ps (rows[4] + i, b0);
            _mm_storeu_ps (rows[5] + i, b1);
            _mm_storeu_ps (rows[6] + i, b2);
            _mm_storeu_ps (rows[7] + i, b3);
        }
        for (; i < n; ++i)
        {
            __m128 a = _mm_setr_ps (rows[0][i], rows[1][i], rows[2][i], rows[3][i]);
            __m128 b = _mm_setr_ps (rows[4][i], rows[5][i], rows[6][i], rows[7][i]);
            step (a, b, i);
            alignas (16) float t[8];
            _mm_store_ps (t, a);
            _mm_store_ps (t + 4, b);
            for (int k = 0; k < 8; ++k)
                rows[k][i] = t[k];
        }
        alignas (16) float l[8];
        _mm_store_ps (l, lastA);
        _mm_store_ps (l + 4, lastB);
        for (int k = 0; k < 8; ++k)
            comb[static_cast<size_t> (k)].last = l[k];
#else
        for (int group = 0; group < 2; ++group)
        {
            float* rows[4];
            for (int k = 0; k < 4; ++k)
                rows[k] = comb_rows[static_cast<size_t> (group * 4 + k)].data();
            for (int k = 0; k < 4; ++k)
            {
                auto& c = comb[static_cast<size_t> (group * 4 + k)];
                for (int i = 0; i < n; ++i)
                {
                    c.last = (rows[k][i] * (1.0f - damp[i])) + (c.last * damp[i]);
                    JUCE_UNDENORMALISE (c.last);
                    float temp = input[i] + (c.last * feedbck[i]);
                    JUCE_UNDENORMALISE (temp);
                    rows[k][i] = temp;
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
            const int first = std::min (n, size - index);
            std::memcpy (scratch, buffer.get() + index, sizeof (float) * static_cast<size_t> (first));
            if (n > first) // the run wraps around the line's end
                std::memcpy (scratch + first, buffer.get(), sizeof (float) * static_cast<size_t> (n - first));
            for (int i = 0; i < n; ++i)
            {
                const float bufferedValue = scratch[i];
                const float input = samples[i];
                float temp = input + (bufferedValue * 0.5f);
                JUCE_UNDENORMALISE (temp);
                scratch[i] = temp;
                samples[i] = bufferedValue - input;
            }
            std::memcpy (buffer.get() + index, scratch, sizeof (float) * static_cast<size_t> (first));
            if (n > first)
                std::memcpy (buffer.get(), scratch + first, sizeof (float) * static_cast<size_t> (n - first));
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
    std::array<float, max_run> all_pass_row {}, run_input {}, run_output {};
    std::array<float, max_run> run_damp {}, run_feedback {}, run_dry {}, run_wet {};
};
} // namespace quillarbor
