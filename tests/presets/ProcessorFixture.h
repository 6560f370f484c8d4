#pragma once

#include "processor/ZelthAudioProcessor.h"

#include "SettingsWriter.h"
#include "StateChunk.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** A processor whose per-user files go to a temporary folder, with helpers to read and
    set its parameters in their own ranges. */
class ProcessorFixture : public ::testing::Test
{
protected:
    using Values = std::map<std::string, float>;

    static inline const std::vector<std::string> parameter_ids {
        "chorus.mix", "chorus.mode", "chorus.tone", "chorus.grit", "chorus.invertedmono", "reverb.mix", "bypass",
    };

    /** Non-default values for every parameter. */
    static Values Changed()
    {
        return { { "chorus.mix", 42.5f }, { "chorus.mode", 0.75f }, { "chorus.tone", 12.0f }, { "chorus.grit", 33.0f },
                 { "chorus.invertedmono", 1.0f }, { "reverb.mix", 64.0f }, { "bypass", 1.0f } };
    }

    static Values Read (ZelthAudioProcessor& p)
    {
        Values values;
        for (const auto& id : parameter_ids)
            values[id] = p.GetValueTreeState().getRawParameterValue (id)->load();
        return values;
    }

    static void Set (ZelthAudioProcessor& p, const Values& values)
    {
        for (const auto& [id, value] : values)
        {
            auto* parameter = p.GetValueTreeState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    static juce::MemoryBlock Chunk (ZelthAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static std::string ChunkText (const juce::MemoryBlock& block)
    {
        if (block.getSize() < 9)
            return {};
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    /** Gives the processor these presets in place of the installed file's. */
    void UsePresets (std::vector<preset_t> presets)
    {
        auto& catalogue = processor->GetPresets();
        catalogue.presets = std::move (presets);
        catalogue.SplitTitles();
    }

    /** A chunk in the host format around any text. */
    static juce::MemoryBlock ChunkOf (const std::string& text) { return StateChunkOf (text); }

    OfflineUserFolder user_folder;
    std::unique_ptr<ZelthAudioProcessor> processor = std::make_unique<ZelthAudioProcessor>();
};
