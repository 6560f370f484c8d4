// JUCE asks the desktop's settings program (gsettings) for the display scale and the theme
// whenever it reads the displays (the first window, a display change) or the theme. A query
// that outlasts JUCE's short wait (a loaded machine, a slow session bus) must neither stay
// behind as a child of the host, running or as a zombie, nor hold up the message thread.
#include "ChildProcesses.h"
#include "FileStandIn.h"
#include "PrivateNamespaces.h"
#include "TempFolder.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// JUCE's X11 window system, which runs the queries; last, as the X headers' macros (None,
// Bool) break GoogleTest's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** In place of /usr/bin/gsettings for the scope: notes each query, then takes far longer
    than JUCE waits for an answer. */
class SlowSettingsProgram
{
public:
    SlowSettingsProgram()
    {
        const auto script = folder.Get().getChildFile ("gsettings");
        // exec: the process JUCE started is the one that sleeps, and nothing outlives it.
        const bool written = script.replaceWithText ("#!/bin/sh\necho \"$*\" >> '" + noted.getFullPathName() + "'\nexec sleep 30\n", false, false, "\n")
                             && script.setExecutePermission (true);
        if (written)
            stand_in = std::make_unique<FileStandIn> (script.getFullPathName().toStdString(), "/usr/bin/gsettings");
    }

    bool InPlace() const { return stand_in != nullptr && stand_in->InPlace(); }

    /** How many queries for `key` it noted. */
    int Asked (const juce::String& key) const
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines (noted.loadFileAsString()))
            if (line.endsWith (" " + key))
                ++count;
        return count;
    }

private:
    TempFolder folder;
    juce::File noted { folder.Get().getChildFile ("queries.txt") };
    std::unique_ptr<FileStandIn> stand_in;
};

/** A setting the display's XSETTINGS manager (a desktop session's) answers itself, so that
    JUCE asks no program; none on the tests' private display. */
bool AnsweredByXSettings (const juce::String& name)
{
    auto* settings = juce::XWindowSystem::getInstance()->getXSettings();
    return settings != nullptr && settings->getSetting (name).isValid();
}

/** Runs `query` until the stand-in noted `key` (a started program may be killed before it
    gets to note anything on a loaded machine), at most ten times; each run must end within
    a few seconds, the stand-in's sleep not waited for. How many runs noted it. */
int RunUntilAsked (const SlowSettingsProgram& program, const juce::String& key, const std::function<void()>& query)
{
    for (int run = 0; run < 10 && program.Asked (key) == 0; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        query();
        EXPECT_LT (seconds_since (start), 5.0) << "the query waited for the slow program";
    }
    return program.Asked (key);
}

TEST (SettingsQueries, ASlowDisplayScaleQueryLeavesNoChildBehind)
{
    if (AnsweredByXSettings (juce::XWindowSystem::getWindowScalingFactorSettingName()))
        GTEST_SKIP() << "this display's settings manager gives the scale: JUCE runs no query";
    SlowSettingsProgram program;
    ASSERT_TRUE (program.InPlace()) << "needs the program's private mount namespace. " << private_namespaces::Failure();
    ASSERT_EQ (ChildProcesses(), std::vector<std::string> {});

    // What the desktop does at its first window and at every display change.
    const auto asked = RunUntilAsked (program, "scaling-factor", [] { juce::XWindowSystem::getInstance()->findDisplays (1.0f); });
    EXPECT_GE (asked, 1) << "JUCE did not ask for the display scale";
    EXPECT_EQ (ChildProcesses(), std::vector<std::string> {});
}

TEST (SettingsQueries, ASlowThemeQueryLeavesNoChildBehind)
{
    if (AnsweredByXSettings (juce::XWindowSystem::getThemeNameSettingName()))
        GTEST_SKIP() << "this display's settings manager gives the theme: JUCE runs no query";
    SlowSettingsProgram program;
    ASSERT_TRUE (program.InPlace()) << "needs the program's private mount namespace. " << private_namespaces::Failure();
    ASSERT_EQ (ChildProcesses(), std::vector<std::string> {});

    // What the desktop does when it is made and when the theme changes.
    const auto asked = RunUntilAsked (program, "gtk-theme", [] { juce::XWindowSystem::getInstance()->isDarkModeActive(); });
    EXPECT_GE (asked, 1) << "JUCE did not ask for the theme";
    EXPECT_EQ (ChildProcesses(), std::vector<std::string> {});
}
} // namespace
