#pragma once

// What the tests of the plug-in's editor in a host share: a host window
// holding the plug-in's view and a user folder with known settings.
#include "ContentSizedWindow.h"
#include "MessageLoop.h"
#include "Screenshots.h"
#include "SettingsWriter.h"
#include "SettledWindow.h"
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
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        // Sized by the view, as a host sizes its window around a view of fixed size; a late
        // answer of the window manager never hands the view another size.
        window = std::make_unique<ContentSizedWindow> ("host", *editor, at, false);
        Pump (3000, [this] { return editor->isShowing(); });
        WaitUntilWindowSettles (*window);
        Pump (300); // the plug-in draws its first frames
    }

    ~HostWindow()
    {
        window.reset();
        editor.reset();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<ContentSizedWindow> window;
};

/** A user folder whose settings file holds these keys (no update check, no first-run page). */
class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (shared_data_stand_in::SharedDataAvailable());
        WriteSettings ({});
    }

    void WriteSettings (const std::map<std::string, int>& keys)
    {
        ASSERT_TRUE (WriteTestSettings (home, keys));
    }

    juce::String Log() const { return home.DataFolder().getChildFile ("zelth.log").loadFileAsString(); }

    TempUserFolder home;
};
