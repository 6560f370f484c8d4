#pragma once

// What the tests of the plug-in's editor in a host share: a host window
// holding the plug-in's view and a user folder with known settings.
#include "MessageLoop.h"
#include "Screenshots.h"
#include "SettingsWriter.h"
#include "SharedDataStandIn.h"
#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

/** The plug-in's view in a host window, closed (view first) at the end of the scope. */
class HostWindow
{
public:
    explicit HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at = { 0, 0 })
        : window ("host", juce::Colours::darkgrey, 0, true)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (at);
        window.setVisible (true);
        Pump (3000, [this] { return editor->isShowing(); });
        Pump (300); // the plug-in draws its first frames
    }

    ~HostWindow()
    {
        window.clearContentComponent();
        editor.reset();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window;
};

/** A user folder whose settings file holds these keys (no update check, no first-run page). */
class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! shared_data_stand_in::SharedDataAvailable())
            GTEST_SKIP() << "no all-users data folder and no private mount namespace for a stand-in";
        WriteSettings ({});
    }

    void WriteSettings (const std::map<std::string, int>& keys)
    {
        ASSERT_TRUE (WriteTestSettings (home, keys));
    }

    juce::String Log() const { return home.DataFolder().getChildFile ("zelth.log").loadFileAsString(); }

    TempUserFolder home;
};
