// What the user and the clock do to an open editor: the help line and the update or news
// notice, tile actions and pages, settings changes, and the pacing of the frame tick.
#include "ChildProcesses.h"
#include "EditorFixture.h"
#include "LogCapture.h"
#include "ScreenInput.h"
#include "SinePeak.h"

#include "editor/HelpTexts.h"
#include "editor/pages/AboutDialog.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/Screen.h"
#include "editor/widgets/Tile.h"
#include "processor/ProductInfo.h"
#include "processor/state/Settings.h"
#include "processor/update/RemoteStatus.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
using InteractionTest = EditorTest;

// Copied once here and appended after "?v=" in every expected address, so the expectations follow
// the build that is compiled.
const std::string build_id = quillarbor::product::build_id;

/** Records the addresses the editor asks the browser to open. */
struct PageRecorder
{
    PageRecorder()
    {
        // The hook captures `this`, so the recorder must stay where it was built (no copy or move)
        // for as long as the hook is installed.
        set_web_page_opener ([this] (const std::string& address) { opened.push_back (address); });
    }
    // Hands the opener an empty function again so a later call cannot write into a destroyed
    // recorder; TearDown does the same, and doing it twice does no harm.
    ~PageRecorder() { set_web_page_opener ({}); }

    // Kept in call order with duplicates, because the tests compare whole vectors: one click must
    // give exactly one address.
    std::vector<std::string> opened;
};

/** A hand-stepped clock for the frame tick. */
struct ManualClock
{
    explicit ManualClock (int64_t start) : now (start)
    {
        // The editor reads `now` at each call, so a test moves time by assigning to `now`; nothing
        // advances it by itself.
        set_editor_clock ([this] { return now; });
    }
    ~ManualClock() { set_editor_clock ({}); }

    // Milliseconds, as the pacing tests count them: the first tick is allowed 10 after
    // construction.
    int64_t now;
};

/** A mouse event on a component, as JUCE would deliver it. */
juce::MouseEvent ClickOn (juce::Component& component, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    // Position (0, 0) in the component, zero pressure and rotation, one click, not dragged, and
    // the same time for the event and its press; the handlers tested below read only the target
    // and the modifiers given.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, {}, now, 1, false);
}

TEST (HelpTexts, TwelveControls)
{
    const std::map<std::string, std::string> expected {
        { "bypass", "Toggles plugin processing on/off." },
        { "chorus.grit", "Controls saturation and noise of the chorus effect." },
        { "chorus.mix", "Controls intensity of the chorus." },
        { "chorus.mode", "Crossfades between two vintage chorus algorithms." },
        { "chorus.s", "Click to toggle a 'faulty output jack' monophonic mode in the chorus." },
        { "chorus.tone", "Controls the tonal balance of the chorus and reverb." },
        { "help", "Opens 'Help' page (external)." },
        { "logo", "Opens 'About' page." },
        { "presets", "Opens 'Presets' page." },
        { "reverb.mix", "Controls size, send level and mix for the reverb." },
        { "settings", "Opens 'Settings' page." },
        { "upgrade", "Opens 'Upgrade' page (external)." },
    };
    // Compares the whole map, so a control that is added, renamed or reworded fails here even when
    // no other test hovers it.
    EXPECT_EQ (help_texts, expected);
}

TEST_F (InteractionTest, HelpLineFollowsTheHoveredControl)
{
    // At the design size the help label sits at (12, 948) with a width of 432, which every hover
    // case checks below.
    auto opened = Open (true, AtDesignSize);
    auto& editor = *opened.editor;
    auto* label = editor.GetHelpLabel();

    struct hover_case_t
    {
        const char* name;
        bool entered;
        const char* text;
    };
    // Run in order and sharing one editor: entering shows the text after a leading newline,
    // leaving clears it, and "bg" has no entry in help_texts, so entering it leaves the label
    // empty.
    for (const auto& c : { hover_case_t { "chorus.mix", true, "\nControls intensity of the chorus." },
                           hover_case_t { "chorus.mix", false, "" },
                           hover_case_t { "settings", true, "\nOpens 'Settings' page." },
                           hover_case_t { "chorus.s", true, "\nClick to toggle a 'faulty output jack' monophonic mode in the chorus." },
                           hover_case_t { "bg", true, "" } })
    {
        editor.OnHover (c.name, c.entered);
        EXPECT_EQ (label->getText(), c.text) << c.name << (c.entered ? " entered" : " left");
        // With no notice armed, the bounds stay at full width whatever the text is.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 948, 432, 120));
    }
    // No update feed was given, so nothing may arm the click-through notice.
    EXPECT_FALSE (editor.IsNoticeArmed());

    // Through the widgets themselves: the knob reports its own name.
    auto* knob = editor.GetKnob ("reverb.mix");
    // Goes through the knob's own handler, which must pass its name on to the editor's hover
    // handling for the label to change.
    knob->mouseEnter (ClickOn (*knob));
    EXPECT_EQ (label->getText(), "\nControls size, send level and mix for the reverb.");
    knob->mouseExit (ClickOn (*knob));
    EXPECT_EQ (label->getText(), "");
}

/** An update check whose answer is given: the processor then polls it like a real one. */
class NoticeTest : public EditorTest
{
protected:
    /** Opens an editor whose processor finds `feed` as the update check's answer. */
    open_editor_t OpenWithFeed (const std::string& feed)
    {
        // The prepare function runs within Open, before the editor is made, so capturing `feed` by
        // reference is enough here; the check below copies it because it may run later.
        auto opened = Open (true, [&] (ZelthAudioProcessor& p)
                            {
                                AtDesignSize (p);
                                // Built with the check off (nothing fetched); on again for its next prepare.
                                WriteSettings ({ { "update_check", 1 } });
                                p.prepareToPlay (48000.0, 256);
                                const std::lock_guard<std::mutex> lock (remote_status_mutex);
                                // Started under remote_status_mutex, with the answer parsed from
                                // the given text instead of fetched.
                                start_remote_status_check ([feed] { return parse_remote_status (feed); });
                            });
        // The editor is already open when the answer lands, so the notice tests rely on the label
        // being refreshed from the status on the next hover change; this waits until the polled
        // kind reaches at least 2.
        Pump (2000, [&] { return opened.processor->GetRemoteStatus().kind >= 2; });
        return opened;
    }

    // A fixture member, so the opener is recorded from before SetUp until after TearDown.
    PageRecorder pages;
};

TEST_F (NoticeTest, UpdateNoticeAtFullWidthOpensTheDownloadPage)
{
    auto opened = OpenWithFeed (R"(<updates><version id="0.9.90"/></updates>)");
    auto& editor = *opened.editor;
    auto* label = editor.GetHelpLabel();

    // Leaving a control makes the editor choose the label text again, which is when the notice
    // replaces the empty help line.
    editor.OnHover ("chorus.mix", false);
    EXPECT_EQ (label->getText(), "\nUpdate available.\nClick to download: v0.9.90");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 948, 432, 120));
    EXPECT_TRUE (editor.IsNoticeArmed());
    // Started opposite to the expected answers, so a getter that wrote nothing could not pass.
    bool takes_clicks = false, children_take_clicks = true;
    label->getInterceptsMouseClicks (takes_clicks, children_take_clicks);
    EXPECT_TRUE (takes_clicks);
    EXPECT_FALSE (children_take_clicks);

    // A help text still wins while a control is hovered.
    editor.OnHover ("chorus.mix", true);
    EXPECT_EQ (label->getText(), "\nControls intensity of the chorus.");
    editor.OnHover ("chorus.mix", false);

    // A release over a knob reaches the editor too, but only a release on the armed label opens a
    // page.
    editor.mouseUp (ClickOn (*editor.GetKnob ("chorus.mix")));
    EXPECT_TRUE (pages.opened.empty());
    editor.mouseUp (ClickOn (*label));
    EXPECT_EQ (pages.opened, std::vector<std::string> { "https://quillarbor.example/plugins/zelth/download/?v=" + build_id });
}

TEST_F (NoticeTest, OneLineNewsIsNarrowedAndOpensTheNewsPage)
{
    auto opened = OpenWithFeed (R"(<updates><news expires="2999-01-01T00:00:00Z">New presets</news></updates>)");
    auto& editor = *opened.editor;
    auto* label = editor.GetHelpLabel();

    editor.OnHover ("settings", false);
    EXPECT_EQ (label->getText(), "\nNew presets");
    // The width is 1.1 times the text's width, truncated: a text 80 wide gives 88. The check below
    // makes sure that this is narrower than the full 432, so that the narrowing is really tested.
    const int narrowed = (int) (1.1f * label->getFont().getStringWidthFloat ("New presets"));
    ASSERT_LT (narrowed, 432);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 948, narrowed, 120));

    editor.mouseUp (ClickOn (*label));
    EXPECT_EQ (pages.opened, std::vector<std::string> { "https://quillarbor.example/plugins/zelth/#news?v=" + build_id });
}

TEST_F (InteractionTest, TilesOpenTheirPagesOneAtATime)
{
    auto opened = Open();
    auto& editor = *opened.editor;
    // Owned by the editor; the pointers stay valid while `opened` lives.
    PluginDialog* settings = editor.GetSettingsPage();
    PluginDialog* about = editor.GetAboutPage();
    PluginDialog* presets = editor.GetPresetsPage();

    struct step_t
    {
        quillarbor::TileLayer tile;
        PluginDialog* visible; // null: none
    };
    // Settings opens; logo swaps to About; settings swaps back; settings again closes it; presets
    // opens, then closes. Each step checks all three pages, so at most one is ever visible.
    for (const auto& s : { step_t { quillarbor::settings, settings }, step_t { quillarbor::logo, about }, step_t { quillarbor::settings, settings },
                           step_t { quillarbor::settings, nullptr }, step_t { quillarbor::presets, presets }, step_t { quillarbor::presets, nullptr } })
    {
        editor.OnTileAction (s.tile);
        for (auto* page : { settings, about, presets })
            EXPECT_EQ (page->isVisible(), page == s.visible) << page->getName() << " after tile " << (int) s.tile;
    }
}

TEST_F (InteractionTest, TilesOpenTheHelpAndUpgradePagesAndToggleBypass)
{
    PageRecorder pages;
    auto opened = Open();
    auto& editor = *opened.editor;

    editor.OnTileAction (quillarbor::help);
    editor.OnTileAction (quillarbor::upgrade);
    // Both go through the recorded opener in call order: help to its page, upgrade to the buy
    // page.
    EXPECT_EQ (pages.opened, (std::vector<std::string> { "https://quillarbor.example/plugins/zelth/help/?v=" + build_id,
                                                         "https://quillarbor.example/plugins/zelth/buy/?v=" + build_id }));

    EXPECT_FALSE (opened.processor->IsBypassed());
    // Each bypass action flips the processor's state, so two actions bring it back.
    editor.OnTileAction (quillarbor::bypass);
    EXPECT_TRUE (opened.processor->IsBypassed());
    editor.OnTileAction (quillarbor::bypass);
    EXPECT_FALSE (opened.processor->IsBypassed());
}

TEST (WebPages, OnlyPlainHttpsAddressesOfThisBuildOpen)
{
    PageRecorder pages;
    struct page_case_t
    {
        const char* pattern;
        const char* opened; // "" when refused
    };
    const std::string id = quillarbor::product::build_id;
    // The first "{}" takes the product name and the second the build id. An address that is not
    // https, or that has quotes and "$", a space, or a third "{}", opens nothing.
    for (const auto& c : { page_case_t { "https://quillarbor.example/plugins/{}/help/?v={}", "https://quillarbor.example/plugins/zelth/help/?v=" },
                           page_case_t { "http://quillarbor.example/plugins/{}/?v={}", "" },
                           page_case_t { "https://quillarbor.example/\"$(touch x)\"/{}?v={}", "" },
                           page_case_t { "https://quillarbor.example/a b/{}?v={}", "" },
                           page_case_t { "https://quillarbor.example/{}/{}/{}", "" } })
    {
        // Cleared per case, so a refused case cannot pass on the address left by an earlier one.
        pages.opened.clear();
        open_web_page (c.pattern);
        if (std::string (c.opened).empty())
            EXPECT_TRUE (pages.opened.empty()) << c.pattern;
        else
            EXPECT_EQ (pages.opened, std::vector<std::string> { c.opened + id }) << c.pattern;
    }
}

/** The browser programs replaced for the scope. */
struct BrowserPrograms
{
    // The editor tries these programs in order when it opens a page; the destructor hands it an
    // empty list.
    explicit BrowserPrograms (std::vector<std::string> programs) { set_browser_programs (std::move (programs)); }
    ~BrowserPrograms() { set_browser_programs ({}); }
};

/** Clicks a tile of a shown editor with the real pointer, once the tile sees the pointer over it. */
void ClickTile (quillarbor::Editor& editor, const std::string& name)
{
    // Uses the real pointer and waits until the tile reports it as hovered, because a click that
    // comes before the hover has been registered would not reach the tile.
    auto* tile = editor.GetTile (name);
    ASSERT_NE (tile, nullptr) << name;
    MovePointerTo (tile->getScreenBounds().getCentre());
    Pump (1000, [tile] { return tile->isMouseOver(); });
    // A fatal failure here returns only from this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE (tile->isMouseOver()) << name;
    ClickPointer();
}

TEST_F (InteractionTest, WebPageClicksWithAFailingOpenerLeaveNoChildBehind)
{
    // No browser where the first program should be, then an opener that notes the address and fails.
    TempFolder folder;
    const auto noted = folder.Get().getChildFile ("opened.txt");
    const auto opener = folder.Get().getChildFile ("failing-opener");
    // The script appends its first argument to `noted` and exits with 1, so each line proves the
    // second program ran for that click even though it failed.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$1\" >> '" + noted.getFullPathName() + "'\nexit 1\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    BrowserPrograms programs ({ folder.Get().getChildFile ("no-browser-here").getFullPathName().toStdString(),
                                opener.getFullPathName().toStdString() });
    // No children before the clicks, so the check at the end counts only what the clicks started.
    ASSERT_EQ (ChildProcesses(), std::vector<std::string> {});

    auto opened = Open (true, AtDesignSize);
    const std::vector<std::string> clicked { "help", "upgrade", "help", "upgrade", "help" };
    juce::StringArray expected;
    for (const auto& name : clicked)
    {
        // Built in the same order as the clicks: "help" maps to the help page, "upgrade" to the
        // buy page.
        expected.add ("https://quillarbor.example/plugins/zelth/" + juce::String (name == "help" ? "help" : "buy") + "/?v=" + build_id);
        ASSERT_NO_FATAL_FAILURE (ClickTile (*opened.editor, name));
        Pump (100);
    }
    // Moves the pointer off every window so that hovering changes nothing after the clicks.
    MovePointerTo ({ 1910, 1070 });

    // The openers run side by side in the background: their lines come in any order.
    const auto lines = [&]
    {
        // Trimmed so that the last newline adds no empty line, and sorted because the openers
        // finish in any order.
        auto all = juce::StringArray::fromLines (noted.loadFileAsString().trim());
        all.sort (false);
        return all.joinIntoString ("\n").toStdString();
    };
    expected.sort (false);
    // Waits until all five lines have arrived before checking that no child process is left.
    Pump (5000, [&] { return lines() == expected.joinIntoString ("\n").toStdString(); });
    EXPECT_EQ (lines(), expected.joinIntoString ("\n").toStdString()) << "each click reached the second program with its page";
    EXPECT_EQ (ChildProcesses(), std::vector<std::string> {});
}

/** What a host may hold while the user clicks: a file open without close-on-exec, SIGPIPE
    ignored and SIGUSR1 blocked on the message thread. Given back at the end of the scope. */
class HostHoldings
{
public:
    // Opened without O_CLOEXEC, so the descriptor would pass to any program the process starts
    // unless the starter closes it; `held` is -1 when the open fails.
    explicit HostHoldings (const juce::File& file) : held (::open (file.getFullPathName().toRawUTF8(), O_RDONLY))
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction (SIGPIPE, &ignore, &pipe_before);
        sigset_t usr1;
        sigemptyset (&usr1);
        sigaddset (&usr1, SIGUSR1);
        // The signal mask is per thread, so only the thread that builds this object (the test's
        // message thread) has SIGUSR1 blocked.
        pthread_sigmask (SIG_BLOCK, &usr1, &mask_before);
    }

    ~HostHoldings()
    {
        // Undone in reverse order of setup, mask first, then the action, then the descriptor.
        pthread_sigmask (SIG_SETMASK, &mask_before, nullptr);
        ::sigaction (SIGPIPE, &pipe_before, nullptr);
        if (held >= 0)
            ::close (held);
    }

    // A copy would restore the signals twice and close the same descriptor twice.
    HostHoldings (const HostHoldings&) = delete;
    HostHoldings& operator= (const HostHoldings&) = delete;

    const int held;

private:
    struct sigaction pipe_before {};
    sigset_t mask_before {};
};

TEST_F (InteractionTest, AWebPageStartsWithNothingOfTheHosts)
{
    // The browser: a stand-in that reports its descriptors, signals and folder, and succeeds.
    TempFolder folder;
    const auto report = folder.Get().getChildFile ("report.txt");
    const auto browser = folder.Get().getChildFile ("browser");
    // The script hands over to the program that the build macro names, passing the address and the
    // report's path.
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nexec '" ZELTH_OPENER_STAND_IN "' \"$1\" '" + report.getFullPathName() + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    BrowserPrograms programs ({ browser.getFullPathName().toStdString() });

    const auto lock_file = folder.Get().getChildFile ("session.lock");
    ASSERT_TRUE (lock_file.replaceWithText ("held by the host"));
    HostHoldings holdings (lock_file);
    // At least 3 means it lies past the standard streams, so it would show up as a further
    // descriptor line if a started browser inherited it.
    ASSERT_GE (holdings.held, 3);

    auto opened = Open (true, AtDesignSize);
    ASSERT_NO_FATAL_FAILURE (ClickTile (*opened.editor, "help"));
    MovePointerTo ({ 1910, 1070 });
    Pump (5000, [&] { return report.existsAsFile(); });

    // Exactly the address, the three standard descriptors on /dev/null, the two signal lines and
    // the root folder; no line for the lock file's descriptor.
    EXPECT_EQ (report.loadFileAsString().toStdString(),
               "address https://quillarbor.example/plugins/zelth/help/?v=" + build_id + "\n"
               "fd 0 /dev/null\n"
               "fd 1 /dev/null\n"
               "fd 2 /dev/null\n"
               "blocked\n"
               "ignored\n"
               "folder /\n");
    EXPECT_EQ (ChildProcesses(), std::vector<std::string> {});
}

/** The peak of the last of a few blocks of a sine through the processor. */
float OutputPeak (ZelthAudioProcessor& processor)
{
    return SinePeakThrough (processor, 256, 8, 0.05f);
}

TEST_F (InteractionTest, ShiftClickOnTheLogoClearsTheErrorOnce)
{
    auto opened = Open();
    auto& editor = *opened.editor;
    auto& processor = *opened.processor;
    // The processor needs a sample rate and block size before OutputPeak can run blocks through
    // it.
    processor.prepareToPlay (48000.0, 256);
    auto* logo = editor.GetTile ("logo");

    processor.GetErrors().Raise (quillarbor::Errors::output_too_loud);
    // While the raised error stands, the output is silent.
    EXPECT_EQ (OutputPeak (processor), 0.0f);

    // Started after the error was raised, so it holds only what the clicks log.
    LogCapture log;
    // A shift-click clears the errors and the sound comes back, and the About page does not open.
    logo->mouseUp (ClickOn (*logo, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (processor.GetErrors().Get(), 0);
    EXPECT_GT (OutputPeak (processor), 0.1f);
    EXPECT_FALSE (editor.GetAboutPage()->isVisible());

    logo->mouseUp (ClickOn (*logo, juce::ModifierKeys::shiftModifier));
    // The second shift-click, with no error left, logs nothing more.
    EXPECT_EQ (log.lines, std::vector<std::string> { "Clearing errors" });
}

TEST_F (InteractionTest, ScalingChangeAppliesAtOnceAndOnlyWhenChanged)
{
    WriteSettings ({ { "scaling", 2 } });
    // Scaling 2 with the resolution chosen for a 1920 x 1080 display at factor 1 gives the 864 x
    // 1080 design size.
    auto opened = Open (true, [] (ZelthAudioProcessor& p) { p.GetResolution().ChooseResolutionFor (quillarbor::shared_assets, 2, nullptr, quillarbor::display_metrics_t { 1920, 1080, 1 }); });
    auto& editor = *opened.editor;
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 864, 1080));

    // Sized from outside twice: the second size stays (the first is corrected).
    editor.setSize (600, 700);
    editor.setSize (600, 700);
    editor.OnSettingsChanged();
    // The editor keeps an outside size when the scaling setting has not changed.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 600, 700)) << "unchanged scaling applies nothing";

    settings_set_scaling (nullptr, 3);
    editor.OnSettingsChanged();
    EXPECT_EQ (opened.processor->GetResolution().resolution, 2);
    // Scaling 3 gives 1.5 times the design size (864 x 1080 to 1296 x 1620), and the knob scales
    // too: 144 becomes 216.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1296, 1620));
    EXPECT_EQ (editor.GetKnob ("chorus.mix")->getBounds(), juce::Rectangle<int> (504, 1152, 216, 216));

    settings_set_scaling (nullptr, 1);
    editor.OnSettingsChanged();
    // Scaling 1 gives half the design size.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 432, 540));
}

TEST_F (InteractionTest, ScalingPickedOnTheSettingsPageAppliesWhileThePageStaysOpen)
{
    WriteSettings ({ { "scaling", 1 } });
    auto opened = Open();
    auto& editor = *opened.editor;
    // Scaling 1 at open: half of 864 x 1080.
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 432, 540));

    editor.OnTileAction (quillarbor::settings);
    auto* scaling = editor.GetSettingsPage()->FindRowBox ("scaling");
    ASSERT_NE (scaling, nullptr);
    // The notification is synchronous so that the new size is applied before Settle looks at the
    // window.
    scaling->setSelectedId (100 + 3, juce::sendNotificationSync); // "override: 150%"
    // Whatever the window manager answers to the window's new size, the editor keeps its own.
    EXPECT_TRUE (opened.window->Settle());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1296, 1620));
    EXPECT_TRUE (editor.GetSettingsPage()->isVisible());
    EXPECT_FLOAT_EQ (editor.GetSettingsPage()->GetUiScale(), 1.5f);
    // The page is scaled along with the editor and stays centred in the editor's new bounds.
    EXPECT_EQ (editor.GetSettingsPage()->getBounds().getCentre(), editor.getLocalBounds().getCentre());

    // Closing the page with the scaling unchanged applies nothing: a size given from outside stays.
    editor.setSize (700, 800);
    editor.setSize (700, 800);
    // Presses the close button through its listener, so no pointer is needed.
    editor.GetSettingsPage()->buttonClicked (&editor.GetSettingsPage()->GetCloseButton());
    EXPECT_FALSE (editor.GetSettingsPage()->isVisible());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 700, 800));
}

TEST_F (InteractionTest, KnobsTurnTheirWholeRangeOver275Pixels)
{
    auto opened = Open();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // The left button is held and `from` is where the press began; the same time is used
    // throughout, so only the distance moved matters.
    const auto event = [&] (ImgKnob* knob, juce::Point<float> at, juce::Point<float> from, bool dragged)
    { return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, knob, knob, time, from, time, 1, dragged); };

    // Spans of 100 ("chorus.mix") and 1 ("chorus.mode") alike: half the range over 137.5 pixels upward.
    for (const auto& [name, half] : std::vector<std::pair<const char*, double>> { { "chorus.mix", 50.0 }, { "chorus.mode", 0.5 } })
    {
        auto* knob = opened.editor->GetKnob (name);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        const juce::Point<float> start (10.0f, 300.0f);
        // A negative y moves the pointer up, which raises the value.
        const auto to = start.translated (0.0f, -137.5f);
        knob->mouseDown (event (knob, start, start, false));
        knob->mouseDrag (event (knob, to, start, true));
        knob->mouseUp (event (knob, to, start, true));
        // A tolerance of 1% of the target: 0.5 for the mix knob and 0.005 for the mode knob.
        EXPECT_NEAR (knob->getValue(), half, half * 0.01) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame pacing

struct pacing_case_t
{
    // Frames per second passed to OnFrame.
    int rate;
    // Added to the clock before each tick.
    int step_ms;
    // For each tick, whether it ran.
    std::vector<bool> runs;
};

// Names each case in gtest's output, such as "30fps_every_20ms".
void PrintTo (const pacing_case_t& c, std::ostream* os) { *os << c.rate << "fps_every_" << c.step_ms << "ms"; }

class FramePacing : public EditorTest, public ::testing::WithParamInterface<pacing_case_t>
{
};

TEST_P (FramePacing, TicksSoonerThanTheFramePeriodAreSkipped)
{
    const auto& c = GetParam();
    // Installed before Open, so the editor is built at time 1'000'000.
    ManualClock clock (1'000'000);
    auto opened = Open();
    auto& editor = *opened.editor;
    // The first tick may come 10 ms after the editor was built.
    clock.now += 10;

    std::vector<bool> runs;
    for (size_t i = 0; i < c.runs.size(); ++i)
    {
        clock.now += c.step_ms;
        const auto before = editor.GetLastFrameTime();
        editor.OnFrame (c.rate);
        // A tick counts as run when it moved the last frame time.
        runs.push_back (editor.GetLastFrameTime() != before);
    }
    EXPECT_EQ (runs, c.runs);
}

// The last frame time starts at build time + 10. At 30 fps (period (int) (1000 / 30) = 33) with 20
// ms steps, ticks come 20 ms then 40 ms after the last frame, and only the 40 ms ones run. At 60
// fps the period is 16, so 16 ms steps all run and 15 ms steps run every second tick.
INSTANTIATE_TEST_SUITE_P (Rates, FramePacing,
                          ::testing::Values (pacing_case_t { 30, 20, { false, true, false, true, false, true } },
                                             pacing_case_t { 60, 16, { true, true, true, true, true, true } },
                                             pacing_case_t { 60, 15, { false, true, false, true, false, true } }));

TEST_F (InteractionTest, HiddenEditorDoesNotTick)
{
    ManualClock clock (1'000'000);
    auto opened = Open (false);
    clock.now += 1000;
    opened.editor->OnFrame (60);
    // Still build time + 10 after 1000 ms and a tick: OnFrame does nothing while the editor is not
    // shown.
    EXPECT_EQ (opened.editor->GetLastFrameTime(), 1'000'010);
}

TEST_F (InteractionTest, DisplayRepaintsOnlyWhenItChanged)
{
    ManualClock clock (juce::Time::currentTimeMillis());
    auto opened = Open();
    auto& editor = *opened.editor;
    auto* screen = editor.GetScreen ("chorus.s");
    Pump (200);
    const auto painted = screen->GetLastPaintTime();
    // Showing the editor has painted the display once.
    ASSERT_GT (painted, 0);

    // Nothing changed since the first snapshot: neither repainted nor re-timed.
    clock.now += 1000;
    // The display shows the same as at its first snapshot, so the tick neither records a time nor
    // asks for a paint.
    editor.TickElement ("chorus.s", clock.now, 60.0f);
    Pump (200);
    EXPECT_EQ (editor.GetTickTime ("chorus.s"), 0);
    EXPECT_EQ (screen->GetLastPaintTime(), painted);

    // Changing chorus.mix changes what the display shows.
    opened.processor->GetValueTreeState().getParameter ("chorus.mix")->setValueNotifyingHost (0.5f);
    clock.now = juce::Time::currentTimeMillis() + 1000;
    editor.TickElement ("chorus.s", clock.now, 60.0f);
    // This time the tick records its time; the repaint follows later on the message thread, hence
    // the wait below.
    EXPECT_EQ (editor.GetTickTime ("chorus.s"), clock.now);
    Pump (1000, [&] { return screen->GetLastPaintTime() != painted; });
    EXPECT_NE (screen->GetLastPaintTime(), painted);
}

TEST_F (InteractionTest, DisplayPeriodAndPaintGuard)
{
    auto opened = Open (false);
    auto& editor = *opened.editor;
    // The tick time starts at 0. At 60 fps the period is 16, so now 16 is due and 15 is not; at
    // now 1000 a paint 4 ms earlier still allows the tick but 3 ms blocks it. At 30 fps the paint
    // boundary is 8 ms (25 due, 26 not), and at 54 fps the period is 18.
    struct tick_case_t
    {
        float rate;
        int64_t now;
        int64_t last_paint;
        bool due;
    };
    // Never ticked: the tick time counts as 0.
    for (const auto& c : { tick_case_t { 60.0f, 16, -100, true }, tick_case_t { 60.0f, 15, -100, false },
                           tick_case_t { 60.0f, 1000, 996, true }, tick_case_t { 60.0f, 1000, 997, false },
                           tick_case_t { 54.0f, 18, -100, true }, tick_case_t { 54.0f, 17, -100, false },
                           tick_case_t { 30.0f, 33, 25, true }, tick_case_t { 30.0f, 33, 26, false } })
        EXPECT_EQ (editor.ShouldTick ("chorus.s", c.rate, c.now, c.last_paint), c.due)
            << "rate " << c.rate << ", now " << c.now << ", last paint " << c.last_paint;
}

TEST_F (InteractionTest, WithThreeOpenOnlyTheOneUnderThePointerKeepsFullSpeed)
{
    std::vector<open_editor_t> editors;
    // Read first, since editors from elsewhere in the process may still be counted.
    const int already = quillarbor::open_editor_count.load();
    for (int i = 0; i < 3; ++i)
        editors.push_back (Open());
    ASSERT_EQ (quillarbor::open_editor_count.load(), already + 3);

    // The pointer away from all three (each window moves it there).
    for (auto& opened : editors)
    {
        // With three open and the pointer over none of them, each editor animates at 0.9 speed,
        // that is, 54 fps.
        EXPECT_FLOAT_EQ (opened.editor->AnimationSpeed(), 0.9f);
        // The display's period at that speed: (int) (1000 / 54) = 18 ms.
        EXPECT_FALSE (opened.editor->ShouldTick ("chorus.s", 0.9f * 60.0f, 17, -100));
        EXPECT_TRUE (opened.editor->ShouldTick ("chorus.s", 0.9f * 60.0f, 18, -100));
    }
    // The one under the pointer keeps full speed.
    auto& pointed = *editors[0].editor;
    // Up to five tries, each shifted by one more pixel, until the window manager reports the
    // pointer over the first editor.
    for (int attempt = 0; attempt < 5 && ! pointed.isMouseOverOrDragging (true); ++attempt)
    {
        MovePointerTo (pointed.getScreenBounds().getCentre().translated (attempt, 0));
        Pump (500, [&] { return pointed.isMouseOverOrDragging (true); });
    }
    ASSERT_TRUE (pointed.isMouseOverOrDragging (true));
    EXPECT_FLOAT_EQ (pointed.AnimationSpeed(), 1.0f);
    EXPECT_FLOAT_EQ (editors[1].editor->AnimationSpeed(), 0.9f);
    MovePointerTo ({ 1910, 1070 });

    // Two open: full speed.
    editors.pop_back();
    // With the third destroyed, two remain and both run at full speed even without the pointer.
    EXPECT_FLOAT_EQ (editors[1].editor->AnimationSpeed(), 1.0f);
}
} // namespace
