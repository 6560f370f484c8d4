#include "HostEditorFixture.h"

#include "SettingsWriter.h"
#include "SharedDataStandIn.h"

namespace juce
{
// JUCE's Linux message loop step; a host's event loop runs it in real life. It also runs
// the plug-in's own events, which it registers with the host's run loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void Pump (int milliseconds, const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while ((! done || ! done()) && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

HostWindow::HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at)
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

HostWindow::~HostWindow()
{
    window.clearContentComponent();
    editor.reset();
}

void HostEditor::SetUp()
{
    if (! shared_data_stand_in::SharedDataAvailable())
        GTEST_SKIP() << "no all-users data folder and no private mount namespace for a stand-in";
    WriteSettings ({});
}

void HostEditor::WriteSettings (const std::map<std::string, int>& keys)
{
    std::map<std::string, int> all { { "update_check", 0 }, { "last_version_run", 2386 } };
    for (const auto& [key, value] : keys)
        all[key] = value;
    ASSERT_TRUE (WriteSettingsFile (home, all));
}

juce::File ScreenshotFolder()
{
    // The test program sits in the build folder's artefacts: build/zelth_host_tests_artefacts/<config>/.
    auto build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (build.exists() && ! build.getChildFile ("CMakeCache.txt").existsAsFile() && build != build.getParentDirectory())
        build = build.getParentDirectory();
    auto folder = build.getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}
