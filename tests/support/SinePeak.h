#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** The peak of the last of `blocks` stereo blocks of a sine at 0.5 (`step` radians per frame)
    through a prepared processor: 0 when it is muted. */
inline float SinePeakThrough (juce::AudioProcessor& processor, int blockSize, int blocks, float step)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (step * (float) (block * blockSize + i)));
        processor.processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, blockSize);
    }
    return peak;
}
