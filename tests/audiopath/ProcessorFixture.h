#pragma once

#include "SettingsWriter.h"
#include "TempFolder.h"

#include "processor/state/Settings.h"
#include "processor/ZelthAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

/** The product's processor with the base's protected state opened up for checks. */
class TestableProcessor : public ZelthAudioProcessor
{
public:
    using quillarbor::Processor::bypass_buffers;
    using quillarbor::Processor::cached_block_size;
    using quillarbor::Processor::cached_host_rate;
    using quillarbor::Processor::cached_processing_rate;
    using quillarbor::Processor::cached_quality;
    using quillarbor::Processor::oversampler;
    using quillarbor::Processor::prepared_since_last_block;
    using quillarbor::Processor::settings;

    void SetLayout (int ins, int outs)
    {
        BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
        ASSERT_TRUE (setBusesLayout (layout)) << ins << " in, " << outs << " out";
    }

    /** What a host does: store the rate and block size, then prepare. */
    void PrepareLikeHost (double rate, int blockSize)
    {
        setRateAndBufferSizeDetails (rate, blockSize);
        prepareToPlay (rate, blockSize);
    }

    void SetParameter (const char* id, float plainValue)
    {
        auto* parameter = GetValueTreeState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void SetBypass (bool on) { SetParameter ("bypass", on ? 1.0f : 0.0f); }

    void Process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }
};

/** A play head whose transport the test starts and stops. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
};

/** A temporary user folder and a processor built in it, with the error slot cleared of
    what construction raised on a machine without the product's shared data. */
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { Rebuild(); }

    void Rebuild()
    {
        processor.reset();
        processor = std::make_unique<TestableProcessor>();
        processor->GetErrors().Clear();
    }

    quillarbor::Errors* NoErrorSlot() { return nullptr; }

    OfflineUserFolder user;
    std::unique_ptr<TestableProcessor> processor;
};

/** A test signal that differs from sample to sample and from channel to channel. */
inline float TestSignal (int channel, int64_t index)
{
    return 0.5f * std::sin (0.013f * static_cast<float> (index) * (1.0f + 0.37f * static_cast<float> (channel)))
         + 0.25f * std::sin (0.0031f * static_cast<float> (index) + static_cast<float> (channel));
}

/** Fills a buffer with the test signal, starting at the given stream position. */
inline void FillSignal (juce::AudioBuffer<float>& buffer, int64_t position, int channels = -1)
{
    if (channels < 0)
        channels = buffer.getNumChannels();
    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < buffer.getNumSamples(); ++j)
            buffer.setSample (c, j, TestSignal (c, position + j));
}

/** The cross-fade gain of sample j of n. */
inline float EaseQuadratic (int j, int n)
{
    const float t = static_cast<float> (j) / static_cast<float> (n);
    return t <= 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}
