#pragma once

// What the tests of the plug-in's editor in a host share: the message loop, a host window
// holding the plug-in's view, a user folder with known settings, and where pictures go.
#include "SettingsWriter.h"
#include "SharedDataStandIn.h"
#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace juce
{
// JUCE's Linux message loop step; a host's event loop runs it in real life. It also runs
// the plug-in's own events, which it registers with the host's run loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

inline void Pump (int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while ((! done || ! done()) && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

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
        std::map<std::string, int> all { { "update_check", 0 }, { "last_version_run", 2386 } };
        for (const auto& [key, value] : keys)
            all[key] = value;
        ASSERT_TRUE (WriteSettingsFile (home, all));
    }

    juce::String Log() const { return home.DataFolder().getChildFile ("zelth.log").loadFileAsString(); }

    TempUserFolder home;
};

/** Where the tests leave pictures for people to look at: build/screenshots. */
inline juce::File ScreenshotFolder()
{
    // The test program sits in the build folder's artefacts: build/zelth_host_tests_artefacts/<config>/.
    auto build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (build.exists() && ! build.getChildFile ("CMakeCache.txt").existsAsFile() && build != build.getParentDirectory())
        build = build.getParentDirectory();
    auto folder = build.getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

inline void SaveScreenshot (const juce::Image& picture, const juce::String& name)
{
    const auto file = ScreenshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}
