#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace quillarbor
{
/** One of the reverb's two room units, used in mono: JUCE's juce::Reverb (eight damped
    combs in parallel, four all-passes in series, its tunings, scale factors and 10 ms
    parameter ramps) reduced to its mono path. It computes exactly what juce::Reverb's
    processMono computes; only each line's read position wraps by a compare instead of an
    integer division, which in the original costs more than the rest of the reverb put
    together. Parameters are juce::Reverb::Parameters and behave the same. */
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

        for (size_t i = 0; i < comb.size(); ++i)
            comb[i].setSize ((intSampleRate * combTunings[i]) / 44100);
        for (size_t i = 0; i < all_pass.size(); ++i)
            all_pass[i].setSize ((intSampleRate * allPassTunings[i]) / 44100);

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
        float last = 0.0f;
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
};
} // namespace quillarbor
