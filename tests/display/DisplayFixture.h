#pragma once

#include "RecordingRenderer.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include "processor/ZelthAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

/** A real processor in a temporary user folder, its parameters set as a host would, and its
    display record painted into an image through a recording renderer. */
class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZelthAudioProcessor>();
        // Construction on a machine without the shared data raises a folder fault; the
        // display's own error cases raise theirs explicitly.
        processor->GetErrors().Clear();
    }

    void Set (const char* id, float plainValue)
    {
        auto* parameter = processor->GetValueTreeState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Snapshot with the mouse state, then paint at the editor's 1x size of the display. */
    const RecordingRenderer& Paint (bool mouseOver = false, int width = 768, int height = 576)
    {
        processor->graphics.Update (processor.get(), mouseOver);
        image = juce::Image (juce::Image::ARGB, width, height, true);
        renderer = std::make_unique<RecordingRenderer> (image);
        juce::Graphics g (*renderer);
        processor->graphics.Paint (g, { 0, 0, width, height }, mouseOver);
        return *renderer;
    }

    juce::uint32 Pixel (int x, int y) const { return image.getPixelAt (x, y).getARGB(); }

    OfflineUserFolder user;
    std::unique_ptr<ZelthAudioProcessor> processor;
    juce::Image image;
    std::unique_ptr<RecordingRenderer> renderer;
};
