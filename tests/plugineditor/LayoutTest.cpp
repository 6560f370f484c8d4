// The editor's size and layout per image set and display scale, the host's scale factor,
// the resolution log line and the build label.
#include "EditorFixture.h"
#include "LogCapture.h"

#include "editor/BuildLabel.h"
#include "editor/pages/AboutDialog.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/Screen.h"
#include "editor/widgets/Tile.h"
#include "processor/ProductInfo.h"

namespace
{
using LayoutTest = EditorTest;

// One row of the display-scale table: the scale and image set written into the processor before
// the editor exists, and what the editor's bounds, UI scale, one knob and the resolution log must
// then be.
struct scale_case_t
{
    float display_scale;
    int resolution; // image set 0, 1, 2: "ui" 432, 864, 1296 pixels wide
    juce::Rectangle<int> editor;
    float ui_scale;
    const char* knob;
    // knob_float is the knob's design rectangle, checked within 1e-4; knob_bounds is its integer
    // bounds, which grow outward: in the third row 38.4 + 76.8 = 115.2 ends at 116, so x 38 gets
    // width 78.
    juce::Rectangle<float> knob_float;
    juce::Rectangle<int> knob_bounds;
    bool knob_opaque;
    const char* log_line; // "" when nothing is logged
};

// GoogleTest prints a parameter through PrintTo where it shows one; the second row prints as
// display_1.5_set_2_chorus.mix.
void PrintTo (const scale_case_t& c, std::ostream* os) { *os << "display_" << c.display_scale << "_set_" << c.resolution << "_" << c.knob; }

std::ostream& operator<< (std::ostream& out, const scale_case_t& c)
{
    return out << "display scale " << c.display_scale << ", image set " << c.resolution;
}

class DisplayScale : public EditorTest, public ::testing::WithParamInterface<scale_case_t>
{
};

// Keeps only the captured lines that start with "res: ", in their order, so other log output
// cannot change the comparison.
std::vector<std::string> ResolutionLines (const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.lines)
        if (line.starts_with ("res: "))
            lines.push_back (line);
    return lines;
}

TEST_P (DisplayScale, EditorSizeKnobBoundsAndLogLine)
{
    const auto& c = GetParam();
    // Scale and image set go into the processor before MakeEditor, and the LogCapture starts
    // before it too, because bounds and the resolution line are checked as construction left them.
    auto processor = MakeProcessor();
    processor->GetResolution().scale = c.display_scale;
    processor->GetResolution().resolution = c.resolution;

    LogCapture log;
    auto editor = MakeEditor (*processor);
    EXPECT_EQ (editor->getBounds(), c.editor);
    // In the third row the editor is the set-1 size 864×1080 times 0.8: 691.2 becomes 691 and 1080
    // becomes 864.
    EXPECT_FLOAT_EQ (editor->UiScale (c.resolution), c.ui_scale);

    auto* knob = editor->GetKnob (c.knob);
    const auto rect = knob->GetDesignRect();
    EXPECT_NEAR (rect.getX(), c.knob_float.getX(), 1e-4f);
    EXPECT_NEAR (rect.getY(), c.knob_float.getY(), 1e-4f);
    EXPECT_NEAR (rect.getWidth(), c.knob_float.getWidth(), 1e-4f);
    EXPECT_NEAR (rect.getHeight(), c.knob_float.getHeight(), 1e-4f);
    EXPECT_EQ (knob->getBounds(), c.knob_bounds);
    EXPECT_EQ (knob->isOpaque(), c.knob_opaque);

    const auto lines = ResolutionLines (log);
    // An empty log_line means no resolution line at all; the streamed message is only built when
    // the expectation fails, so lines.front() is read only when a line exists.
    if (std::string (c.log_line).empty())
        EXPECT_TRUE (lines.empty()) << lines.front();
    else
        EXPECT_EQ (lines, std::vector<std::string> { c.log_line });
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DisplayScale,
    ::testing::Values (
        scale_case_t { 1.0f, 1, { 0, 0, 864, 1080 }, 1.0f, "chorus.mix", { 336, 768, 144, 144 }, { 336, 768, 144, 144 }, true, "" },
        scale_case_t { 1.5f, 2, { 0, 0, 864, 1080 }, 1.0f, "chorus.mix", { 336, 768, 144, 144 }, { 336, 768, 144, 144 }, true,
                       "res: 2, raw: [864,1080], img size: [1296,1620], img bounds: [0,0], ui_mult=1.000, calced=1.500" },
        scale_case_t { 1.25f, 1, { 0, 0, 691, 864 }, 0.8f, "chorus.tone", { 38.4f, 633.6f, 76.8f, 76.8f }, { 38, 633, 78, 78 }, false,
                       "res: 1, raw: [864,1080], img size: [864,1080], img bounds: [0,0], ui_mult=0.800, calced=1.000" }));

// One image set at display scale 1: the editor's bounds and the UI scale every widget and page is
// multiplied by.
struct scaling_case_t
{
    int resolution;
    juce::Rectangle<int> editor;
    float ui_scale;
};

void PrintTo (const scaling_case_t& c, std::ostream* os) { *os << "set_" << c.resolution; }

class ImageSet : public EditorTest, public ::testing::WithParamInterface<scaling_case_t>
{
};

// Every widget from its table rectangle at the set's scale; pages centred at their own size.
TEST_P (ImageSet, WidgetsAndPagesPlacedFromTheTables)
{
    const auto& c = GetParam();
    auto opened = Open (true, [&] (ZelthAudioProcessor& p)
                        {
                            p.GetResolution().scale = 1.0f;
                            p.GetResolution().resolution = c.resolution;
                        });
    auto& editor = *opened.editor;
    const float e = c.ui_scale;
    EXPECT_EQ (editor.getBounds(), c.editor);

    // Scales a design rectangle by the set's UI scale and expects the smallest integer rectangle
    // containing it, so fractional edges round outward: x 12.5 with width 10 covers 12.5 to 22.5
    // and becomes x 12, width 11.
    const auto expect_placed = [&] (juce::Component& widget, juce::Rectangle<float> design)
    {
        const auto area = design * e;
        EXPECT_EQ (widget.getBounds(), area.getSmallestIntegerContainer()) << widget.getName();
    };
    for (const auto& [name, def] : tile_table)
    {
        expect_placed (*editor.GetTile (name), { def.rect.x, def.rect.y, def.rect.width, def.rect.height });
        EXPECT_EQ (editor.GetTile (name)->GetDesignRect(), juce::Rectangle<float> (def.rect.x, def.rect.y, def.rect.width, def.rect.height) * e);
    }
    for (const auto& [name, def] : screen_table)
        expect_placed (*editor.GetScreen (name), { def.rect.x, def.rect.y, def.rect.width, def.rect.height });
    // Knob tables give a centre and radius; the design square starts at centre minus radius with
    // side twice the radius.
    for (const auto& [name, def] : knob_table)
        expect_placed (*editor.GetKnob (name), { def.centre_x - def.radius, def.centre_y - def.radius, 2 * def.radius, 2 * def.radius });

    // The help label rounds each edge to the nearest integer instead of growing outward; at set 2
    // the area is 18, 1422, 648, 180.
    EXPECT_EQ (editor.GetHelpLabel()->getBounds(),
               (juce::Rectangle<float> (12, 948, 432, 120) * e).toNearestIntEdges());
    // The font height is truncated: 28.8 × 1.5 = 43.2 gives 43, and 28.8 at set 1 gives 28.
    EXPECT_FLOAT_EQ (editor.GetHelpLabel()->getFont().getHeight(), (float) (int) (28.8f * e));

    struct page_case_t
    {
        PluginDialog* page;
        float across, down;
    };
    // Page sizes are in 48-pixel design units; each page is centred in the editor with every
    // coordinate truncated.
    for (const auto& p : { page_case_t { editor.GetSettingsPage(), 16.0f, 14.5f }, page_case_t { editor.GetAboutPage(), 14.4f, 15.0f },
                           page_case_t { editor.GetPresetsPage(), 14.4f, 15.0f } })
    {
        EXPECT_FLOAT_EQ (p.page->GetUiScale(), e);
        const float w = 48.0f * p.across * e;
        const float h = 48.0f * p.down * e;
        // At set 1 the settings page is 768 × 696 (48 × 16 and 48 × 14.5) at ((864 − 768) / 2,
        // (1080 − 696) / 2) = (48, 192).
        EXPECT_EQ (p.page->getBounds(), juce::Rectangle<int> ((int) (((float) c.editor.getWidth() - w) * 0.5f),
                                                              (int) (((float) c.editor.getHeight() - h) * 0.5f), (int) w, (int) h))
            << p.page->getName();
    }

    SaveScreenshot (editor.createComponentSnapshot (editor.getLocalBounds()), "editor-image-set-" + juce::String (c.resolution));
}

INSTANTIATE_TEST_SUITE_P (Sets, ImageSet,
                          ::testing::Values (scaling_case_t { 0, { 0, 0, 432, 540 }, 0.5f }, scaling_case_t { 1, { 0, 0, 864, 1080 }, 1.0f },
                                             scaling_case_t { 2, { 0, 0, 1296, 1620 }, 1.5f }));

// A host scale factor of 2 must leave bounds, transform, knob placement and sampled pixels as they
// were at design size; Pump lets any queued reaction happen first.
TEST_F (LayoutTest, HostScaleFactorChangesNothing)
{
    auto opened = Open (true, AtDesignSize);
    auto& editor = *opened.editor;
    const auto before = editor.createComponentSnapshot (editor.getLocalBounds());

    editor.setScaleFactor (2.0f);
    Pump (100);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 864, 1080));
    EXPECT_TRUE (editor.getTransform().isIdentity());
    EXPECT_EQ (editor.GetKnob ("chorus.mix")->getBounds(), juce::Rectangle<int> (336, 768, 144, 144));
    const auto after = editor.createComponentSnapshot (editor.getLocalBounds());
    // The first point is the centre of chorus.mix (336 + 72, 768 + 72); the others sample
    // elsewhere in the editor.
    for (const auto at : { juce::Point<int> (408, 840), juce::Point<int> (100, 500), juce::Point<int> (800, 1060) })
        EXPECT_EQ (after.getPixelAt (at.x, at.y), before.getPixelAt (at.x, at.y));
}

// Each page opens through its tile action in a fresh editor, so no page left open by an earlier
// pass is in the snapshot; it must lie inside the editor and change its centre pixel.
TEST_F (LayoutTest, EachPageOpensOverTheEditorAndInsideIt)
{
    struct page_case_t
    {
        quillarbor::TileLayer tile;
        const char* name;
    };
    for (const auto& c : { page_case_t { quillarbor::settings, "settings" }, page_case_t { quillarbor::presets, "presets" },
                           page_case_t { quillarbor::logo, "about" } })
    {
        auto opened = Open (true, AtDesignSize);
        auto& editor = *opened.editor;
        Pump (200);
        const auto closed = editor.createComponentSnapshot (editor.getLocalBounds());

        editor.OnTileAction (c.tile);
        Pump (300);
        const std::map<std::string, PluginDialog*> pages { { "settings", editor.GetSettingsPage() },
                                                           { "presets", editor.GetPresetsPage() },
                                                           { "about", editor.GetAboutPage() } };
        auto* page = pages.at (c.name);
        ASSERT_TRUE (page->isVisible()) << c.name;
        EXPECT_TRUE (editor.getLocalBounds().contains (page->getBounds())) << c.name;

        const auto shown = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto centre = page->getBounds().getCentre();
        EXPECT_NE (shown.getPixelAt (centre.x, centre.y), closed.getPixelAt (centre.x, centre.y)) << c.name;
        SaveScreenshot (shown, juce::String ("editor-page-") + c.name);
    }
}

// The first setSize away from the design size is undone to 864×1080; a second identical call is
// kept as asked.
TEST_F (LayoutTest, OnlyTheFirstWrongSizeIsCorrected)
{
    auto opened = Open (false, AtDesignSize);
    auto& editor = *opened.editor;
    editor.setSize (500, 600);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 864, 1080));
    editor.setSize (500, 600);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 500, 600));
    // Laid out again at the unchanged scale.
    EXPECT_EQ (editor.GetKnob ("chorus.mix")->getBounds(), juce::Rectangle<int> (336, 768, 144, 144));
}

struct wrapper_case_t
{
    juce::AudioProcessor::WrapperType type;
    const char* name;
};

// The wrapper type is a process-wide static, so it is saved and put back after the loop; with
// Undefined the label is the build id followed by a single trailing space.
TEST (BuildLabel, NamesTheBuildAndTheFormatItWasLoadedAs)
{
    const auto kept = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    for (const auto& c : { wrapper_case_t { juce::AudioProcessor::wrapperType_VST3, "VST3" }, wrapper_case_t { juce::AudioProcessor::wrapperType_AAX, "AAX" },
                           wrapper_case_t { juce::AudioProcessor::wrapperType_Undefined, "" } })
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = c.type;
        EXPECT_EQ (build_label_text(), std::string (quillarbor::product::build_id) + " " + c.name);
    }
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = kept;
}

/** The label's area of the background picture at image set 1 (design units = pixels). */
const juce::Rectangle<int> label_area { 92, 988, 768, 20 };

// getClippedImage shares the background's pixels; createCopy detaches them so later drawing into
// the background cannot change the copy.
juce::Image LabelPixels (const juce::Image& background)
{
    return background.getClippedImage (label_area).createCopy();
}

// The label is drawn into the editor's background image: it must differ from the shared ui image,
// survive resolution switches and new editors, and never reach the shared image itself.
TEST_F (LayoutTest, BuildLabelLooksTheSameAfterManySwitchesAndEditors)
{
    auto processor = MakeProcessor();
    processor->GetResolution().scale = 1.0f;
    processor->GetResolution().resolution = 1;
    // Copied before any editor draws, so a label drawn into the shared image would show as a
    // difference at the end.
    const auto cached = quillarbor::shared_assets.at (1).FindImage ("ui", nullptr).createCopy();

    juce::Image first;
    {
        auto editor = MakeEditor (*processor);
        first = LabelPixels (editor->GetTile ("bg")->GetCurrentImage());
        // Something is drawn there: the label is not lost either.
        EXPECT_FALSE (SamePixels (first, LabelPixels (cached)));
        for (int i = 0; i < 50; ++i)
        {
            editor->ApplyResolution (i % 3);
            editor->ApplyResolution (1);
        }
        EXPECT_TRUE (SamePixels (LabelPixels (editor->GetTile ("bg")->GetCurrentImage()), first));
    }
    for (int i = 0; i < 20; ++i)
        MakeEditor (*processor).reset();

    auto last = MakeEditor (*processor);
    EXPECT_TRUE (SamePixels (LabelPixels (last->GetTile ("bg")->GetCurrentImage()), first));
    // The picture every editor shares stays as loaded.
    EXPECT_TRUE (SamePixels (LabelPixels (quillarbor::shared_assets.at (1).FindImage ("ui", nullptr)), LabelPixels (cached)));
}
} // namespace
