#pragma once

#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

/** Runs the message loop (the host's and, through it, the plug-in's events) for at most
    `milliseconds`, or until `done` says so. */
void Pump (int milliseconds, const std::function<bool()>& done = {});

/** The plug-in's view in a host window, closed (view first) at the end of the scope. */
class HostWindow
{
public:
    explicit HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at = { 0, 0 });
    ~HostWindow();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window;
};

/** A user folder whose settings file holds these keys (no update check, no first-run page). */
class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override;

    void WriteSettings (const std::map<std::string, int>& keys);

    juce::String Log() const { return home.DataFolder().getChildFile ("zelth.log").loadFileAsString(); }

    TempUserFolder home;
};

/** build/screenshots, where the tests leave what users see. */
juce::File ScreenshotFolder();
