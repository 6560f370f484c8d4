// The editor as built: its children and their order, what they are attached to, the first
// run, the renderer and frame rate taken from the settings, and the count of open editors.
#include "EditorFixture.h"
#include "ScreenInput.h"

#include "editor/pages/AboutDialog.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/Screen.h"
#include "editor/widgets/Tile.h"

#include <set>

namespace
{
using ConstructionTest = EditorTest;

TEST_F (ConstructionTest, ProcessorOffersTheEditor)
{
    auto processor = MakeProcessor();
    EXPECT_TRUE (processor->hasEditor());
    auto editor = MakeEditor (*processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "zelth");
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (ConstructionTest, ChildrenFromBottomToTop)
{
    // Open (false) builds the editor without putting it in a window, as the first-run test shows.
    auto opened = Open (false);
    auto& editor = *opened.editor;

    // Bottom to top, group by group; within a group (they never overlap) in any order.
    const std::vector<std::set<juce::Component*>> groups {
        { editor.GetTile ("bg") },
        { editor.GetScreen ("chorus.s") },
        { editor.GetTile ("bypass"), editor.GetTile ("help"), editor.GetTile ("logo"), editor.GetTile ("presets"),
          editor.GetTile ("settings"), editor.GetTile ("upgrade") },
        { editor.GetHelpLabel() },
        { editor.GetKnob ("chorus.grit"), editor.GetKnob ("chorus.mix"), editor.GetKnob ("chorus.mode"), editor.GetKnob ("chorus.tone"),
          editor.GetKnob ("reverb.mix") },
        { editor.GetSettingsPage() },
        { editor.GetAboutPage() },
        { editor.GetPresetsPage() },
    };
    // child walks the editor's children from index 0, the bottom, across all groups. Each group
    // takes as many children as it has members and compares them as a set, so order inside a group
    // does not matter.
    int child = 0;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // A getter that finds no such child yields nullptr, which would leave a set that can never
        // match.
        ASSERT_FALSE (groups[g].contains (nullptr)) << "group " << g;
        std::set<juce::Component*> found;
        // The bound on child stops a short child list from reading past its end; the found set
        // then comes up smaller and the check fails.
        for (size_t n = 0; n < groups[g].size() && child < editor.getNumChildComponents(); ++n)
            found.insert (editor.getChildComponent (child++));
        EXPECT_EQ (found, groups[g]) << "group " << g;
        // The pages wait hidden; everything else shows.
        for (auto* c : groups[g])
            EXPECT_EQ (c->isVisible(), g < 5) << c->getName();
    }
    // There are no children beyond the listed groups: 14 visible ones plus the three pages.
    EXPECT_EQ (editor.getNumChildComponents(), child);

    for (const char* name : { "bg", "bypass", "help", "logo", "presets", "settings", "upgrade" })
        EXPECT_EQ (editor.GetTile (name)->getName(), name);
    for (const char* name : { "chorus.grit", "chorus.mix", "chorus.mode", "chorus.tone", "reverb.mix" })
        EXPECT_EQ (editor.GetKnob (name)->getName(), name);
    EXPECT_EQ (editor.GetHelpLabel()->getName(), "helptext");
    EXPECT_EQ (editor.GetHelpLabel()->getText(), "");
    EXPECT_EQ (editor.GetHelpLabel()->findColour (juce::Label::textColourId), juce::Colour (0xf0e0e0e0));
    EXPECT_EQ (editor.GetHelpLabel()->getJustificationType(), juce::Justification::bottomLeft);
    EXPECT_EQ (editor.GetSettingsPage()->getName(), "settings");
    EXPECT_EQ (editor.GetPresetsPage()->getName(), "presets");
}

TEST_F (ConstructionTest, KnobMovesItsParameterAndFollowsTheHost)
{
    auto opened = Open();
    auto& state = opened.processor->GetValueTreeState();

    struct knob_case_t
    {
        const char* id;
        double turned_to;
        float host_value; // normalised
        double shown;
    };
    // Knob values are in the parameter's own units. chorus.mix turned to 42 stores 42, and a
    // normalised 0.25 from the host shows 25; chorus.mode shows 0.5 for 0.5.
    for (const auto& c : { knob_case_t { "chorus.mix", 42.0, 0.25f, 25.0 }, knob_case_t { "chorus.mode", 0.75, 0.5f, 0.5 },
                           knob_case_t { "reverb.mix", 10.0, 0.875f, 87.5 } })
    {
        auto* knob = opened.editor->GetKnob (c.id);
        knob->setValue (c.turned_to, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (state.getRawParameterValue (c.id)->load(), (float) c.turned_to) << c.id;

        // setValueNotifyingHost takes a normalised value, as a host sends it. The knob follows
        // later, so the pump waits until the knob shows the value or its limit of 1000 runs out.
        state.getParameter (c.id)->setValueNotifyingHost (c.host_value);
        Pump (1000, [&] { return std::abs (knob->getValue() - c.shown) < 1e-4; });
        EXPECT_NEAR (knob->getValue(), c.shown, 1e-4) << c.id;
    }
}

TEST_F (ConstructionTest, DisplayClickTogglesMonoModeBothWaysAndFollowsTheHost)
{
    auto opened = Open();
    auto* screen = opened.editor->GetScreen ("chorus.s");
    auto* mono = opened.processor->GetValueTreeState().getParameter ("chorus.invertedmono");
    // The mono parameter starts off, so the two clicks turn it on and then back off.
    ASSERT_EQ (mono->getValue(), 0.0f);

    for (const float expected : { 1.0f, 0.0f })
    {
        screen->triggerClick();
        // The test waits for the parameter instead of reading it straight after the click.
        Pump (1000, [&] { return mono->getValue() == expected; });
        EXPECT_EQ (mono->getValue(), expected);
        EXPECT_EQ (screen->getToggleState(), expected > 0.5f);
    }

    // A change from the host, not only a click, must also set the display's toggle state.
    mono->setValueNotifyingHost (1.0f);
    Pump (1000, [&] { return screen->getToggleState(); });
    EXPECT_TRUE (screen->getToggleState());
}

struct first_run_case_t
{
    // The last_version_run written before the editor is built.
    int stored;
    // Whether the about page should appear once the editor is on the screen.
    bool about_shown;
};

// Names each case by its stored version, such as stored_2385.
void PrintTo (const first_run_case_t& c, std::ostream* os) { *os << "stored_" << c.stored; }

class FirstRun : public EditorTest, public ::testing::WithParamInterface<first_run_case_t>
{
};

TEST_P (FirstRun, AboutPageOnlyForAnOlderVersionThenRemembered)
{
    WriteSettings ({ { "last_version_run", GetParam().stored } });
    auto opened = Open (false);
    // Not yet on the screen: nothing shown, nothing recorded.
    EXPECT_FALSE (opened.editor->GetAboutPage()->isVisible());
    EXPECT_EQ (StoredVersion(), GetParam().stored);

    opened.window = std::make_unique<EditorWindow> (*opened.editor);
    ASSERT_TRUE (opened.editor->isShowing());
    EXPECT_EQ (opened.editor->GetAboutPage()->isVisible(), GetParam().about_shown) << "stored " << GetParam().stored;
    EXPECT_FALSE (opened.editor->GetSettingsPage()->isVisible());
    EXPECT_FALSE (opened.editor->GetPresetsPage()->isVisible());
    // Once shown, the editor records 2386 whatever was stored before, even the higher 9999.
    EXPECT_EQ (StoredVersion(), 2386);
}

// Only a stored version below 2386 brings the about page up: 0 and 2385 show it, while 2386 and
// 9999 do not.
INSTANTIATE_TEST_SUITE_P (StoredVersions, FirstRun,
                          ::testing::Values (first_run_case_t { 0, true }, first_run_case_t { 2385, true },
                                             first_run_case_t { 2386, false }, first_run_case_t { 9999, false }));

TEST_F (ConstructionTest, FirstStartOfAUserShowsAboutPageInTheFirstEditorOnTheScreen)
{
    SettingsFile().deleteFile();
    {
        // A host asking whether there is an editor builds one and drops it unseen.
        auto unseen = Open (false);
    }
    // The unseen editor recorded no version, so the first editor that is shown still counts as the
    // first start.
    EXPECT_NE (StoredVersion(), 2386);

    auto opened = Open();
    EXPECT_TRUE (opened.editor->GetAboutPage()->isVisible());
    EXPECT_EQ (StoredVersion(), 2386);

    // Hidden and shown again, the same editor does not bring the page back once closed.
    opened.editor->ToggleDialog (opened.editor->GetAboutPage());
    opened.window->window.setVisible (false);
    opened.window->window.setVisible (true);
    // Waits until the window shows the editor again before the page is checked.
    Pump (1000, [&] { return opened.editor->isShowing(); });
    EXPECT_FALSE (opened.editor->GetAboutPage()->isVisible());
}

TEST_F (ConstructionTest, FrameRateFromSettings)
{
    for (const auto& [setting, rate] : std::vector<std::pair<int, int>> { { 0, 30 }, { 1, 60 } })
    {
        WriteSettings ({ { "gfx_60fps", setting } });
        auto opened = Open (false);
        EXPECT_EQ (opened.editor->GetFrameRate(), rate) << "gfx_60fps " << setting;
    }
}

TEST_F (ConstructionTest, ReducedMovementTurnsOnlyTheDisplayOverlayOff)
{
    for (const int reduce : { 0, 1 })
    {
        WriteSettings ({ { "gfx_reduce", reduce } });
        auto opened = Open (false);
        EXPECT_EQ (opened.editor->GetScreen ("chorus.s")->IsOverlayEnabled(), reduce == 0);
        // The first 14 children are the background, the display, six tiles, the help label and
        // five knobs, so reduced movement hides none of them.
        for (int i = 0; i < 14; ++i)
            EXPECT_TRUE (opened.editor->getChildComponent (i)->isVisible()) << "gfx_reduce " << reduce << ", child " << i;
    }
}

TEST_F (ConstructionTest, OpenEditorsAreCountedAcrossInstances)
{
    // Counts are taken relative to before, since every editor in the test process shares this
    // counter.
    const int before = quillarbor::open_editor_count.load();
    auto first = Open (false);
    EXPECT_EQ (quillarbor::open_editor_count.load(), before + 1);
    {
        auto second = Open (false);
        EXPECT_EQ (quillarbor::open_editor_count.load(), before + 2);
        // Destroying the first editor lowers the count while the second is still open.
        first.editor.reset();
        EXPECT_EQ (quillarbor::open_editor_count.load(), before + 1);
    }
    EXPECT_EQ (quillarbor::open_editor_count.load(), before);
}

struct renderer_case_t
{
    // The gfx_renderer value written to the settings.
    int setting;
    // Whether an OpenGL context is expected on the editor.
    bool opengl;
};

void PrintTo (const renderer_case_t& c, std::ostream* os) { *os << "setting_" << c.setting; }

class Renderer : public EditorTest, public ::testing::WithParamInterface<renderer_case_t>
{
};

// 1 names a renderer this platform lacks: it draws like 0, with the default renderer.
TEST_P (Renderer, OpenGLOnlyForSettingTwoAndEitherShowsTheEditor)
{
    WriteSettings ({ { "gfx_renderer", GetParam().setting } });
    auto opened = Open();
    auto& editor = *opened.editor;
    auto* context = editor.GetOpenGLContext();
    // ASSERT ends the test when the context's presence does not match the case, so the branch
    // below runs only for setting 2.
    ASSERT_EQ (context != nullptr, GetParam().opengl) << "gfx_renderer " << GetParam().setting;
    EXPECT_TRUE (editor.isShowing());
    if (context != nullptr)
    {
        EXPECT_TRUE (context->isAttached());
        EXPECT_EQ (context->getTargetComponent(), &editor);
        // Mesa's software GL draws it under the virtual display.
        Pump (3000, [context] { return context->getRawContext() != nullptr; });
        EXPECT_NE (context->getRawContext(), nullptr);
    }
    editor.repaint();
    // Repainting and pumping give the screen a frame drawn after the renderer was set up.
    Pump (500);

    // What the screen shows is the editor's picture, whichever renderer drew it.
    const auto shown = CaptureShown (editor);
    const auto drawn = editor.createComponentSnapshot (editor.getLocalBounds());
    SaveScreenshot (shown, "editor-renderer-" + juce::String (GetParam().setting));
    const auto w = editor.getWidth();
    const auto h = editor.getHeight();
    // Four sample points are used: the centre, near the top-left corner, near the bottom-right
    // corner and the lower middle. Each colour channel may differ by up to 3.
    for (const auto at : { juce::Point<int> (w / 2, h / 2), juce::Point<int> (w / 10, h / 20), juce::Point<int> (w * 9 / 10, h * 19 / 20),
                           juce::Point<int> (w / 2, h * 3 / 4) })
    {
        const auto a = shown.getPixelAt (at.x, at.y);
        const auto b = drawn.getPixelAt (at.x, at.y);
        EXPECT_NEAR (a.getRed(), b.getRed(), 3) << at.toString();
        EXPECT_NEAR (a.getGreen(), b.getGreen(), 3) << at.toString();
        EXPECT_NEAR (a.getBlue(), b.getBlue(), 3) << at.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, Renderer,
                          ::testing::Values (renderer_case_t { 0, false }, renderer_case_t { 1, false }, renderer_case_t { 2, true }));

TEST_F (ConstructionTest, MissingDataFolderStillOpensAndExplainsTheMute)
{
    shared_data::ScopedMissingFolder missing;
    ASSERT_TRUE (missing.Hidden());
    // Images already cached by another instance would let the editor draw normally despite the
    // hidden folder.
    ASSERT_TRUE (quillarbor::shared_assets.empty()) << "another instance keeps the image cache filled";

    auto processor = std::make_unique<ZelthAudioProcessor>();
    // The processor reports the unreadable resources before any editor exists.
    EXPECT_EQ (processor->GetErrors().Get(), quillarbor::Errors::resources_not_readable);
    {
        auto editor = MakeEditor (*processor);
        ASSERT_NE (editor, nullptr);
        EditorWindow window (*editor);
        // The layout does not depend on the data folder: the editor is 864 by 1080, and the
        // display is 768 by 576 at 48, 144.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 864, 1080));
        EXPECT_EQ (editor->GetScreen ("chorus.s")->getBounds(), juce::Rectangle<int> (48, 144, 768, 576));
        EXPECT_EQ (editor->GetKnob ("chorus.mix")->getBounds(), juce::Rectangle<int> (336, 768, 144, 144));

        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        // The check below samples point (60, 500), which lies inside the display's span of x 48 to
        // 816 and y 144 to 720.
        SaveScreenshot (picture, "editor-without-data-folder");
        // The display is the red muting panel.
        EXPECT_EQ (picture.getPixelAt (60, 500), juce::Colour (0xffff0000));

        // A click on the display, a page and a layout at another scale all still work.
        editor->GetScreen ("chorus.s")->triggerClick();
        editor->OnTileAction (quillarbor::settings);
        // After scale 2, the test still expects the editor's bounds to be 864 by 1080.
        editor->ApplyResolution (2);
        Pump (300);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 864, 1080));
    }
    // The inner scope has already destroyed the window and the editor before the processor is
    // reset.
    processor.reset();
}
} // namespace
