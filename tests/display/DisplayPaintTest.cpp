/*
 * Paints the display at 768 x 576 through the DisplayTest fixture and checks what the recording
 * renderer captured: filled rectangles, paths for the reverb disc and dots, glyphs with font
 * heights and colours, and single image pixels. Each test sets parameters and calls Paint, which
 * takes a fresh snapshot with the chosen mouse state before painting. Expected positions come from
 * the unit and dot area below. The tests cover each state the picture switches between: info text
 * at zero mixes, the red error panel, the bypass banner, and the normal disc, dots, years, hint
 * and mono switch.
 */
#include "DisplayFixture.h"

#include "editor/Fonts.h"
#include "processor/ProductInfo.h"

#include <array>

namespace
{
// The display painted at 768 x 576 pixels: the picture area R starts at 0.08 x 576 and its
// unit is a sixth of its height; the dots live in R less 1.2 units on every side (Q).
constexpr float unit = (576.0f - 46.08f) / 6.0f; // 88.32
const juce::Rectangle<float> dot_area { 105.984f, 152.064f, 556.032f, 317.952f };
// The middle of Q: 768 / 2 across, and 152.064 + 317.952 / 2 = 311.04 down.
const juce::Point<float> dot_centre { 384.0f, 311.04f };

// This text is compared glyph for glyph with what the display draws when both mixes are zero, so
// any change to the shown text must be mirrored here.
const char* const info_text =
    "ZELTH includes two chorus models and a reverb from the many 1970s-inspired phaser, formant, chorus and "
    "reverb processors in our full release, VORANTIS.\n\nclick the top-left 'upgrade' button to learn more "
    "about VORANTIS, KESTUVAN, and our other plug-in releases.\n\nthanks! --quillarbor";

// The banner band spans y 252.7 to 369.3, so y = 100 lies above it and y = 311 inside it.
constexpr juce::Point<int> plain_background { 5, 100 }; // left of the disc, above the banner band
constexpr juce::Point<int> banner_band { 5, 311 };

// Paths arrive in drawing order with the disc first. Returning empty when fewer than five exist
// makes the callers' size assertions fail instead of reading past the end.
std::vector<RecordingRenderer::fill_t> dots_of (const RecordingRenderer& recording)
{
    auto paths = recording.Paths();
    EXPECT_EQ (paths.size(), 5u) << "the reverb disc and four dots";
    if (paths.size() < 5)
        return {};
    return { paths.begin() + 1, paths.begin() + 5 };
}

void expect_near (juce::Point<float> actual, juce::Point<float> expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR (actual.y, expected.y, 1e-3f) << what;
}
} // namespace

TEST_F (DisplayTest, BackgroundLightensWhileTheMouseIsOver)
{
    Set ("chorus.mix", 50.0f);
    Set ("reverb.mix", 50.0f);
    // Away from the mouse the background is 0x101010, and under it 0x202020.
    for (const auto& [mouseOver, expected] : { std::pair { false, 0xff101010u }, std::pair { true, 0xff202020u } })
    {
        Paint (mouseOver);
        EXPECT_EQ (Pixel (plain_background.x, plain_background.y), expected) << "mouse over " << mouseOver;
    }
}

TEST_F (DisplayTest, BothMixesAtZeroShowOnlyTheInfoText)
{
    for (const bool mouseOver : { false, true })
    {
        SCOPED_TRACE (mouseOver ? "mouse over" : "mouse away");
        const auto& recording = Paint (mouseOver);
        // A single fill covering the whole display means nothing but the background was filled.
        ASSERT_EQ (recording.fills.size(), 1u) << "the background alone: no disc, dots, banner or switch";
        EXPECT_EQ (recording.fills[0].bounds, juce::Rectangle<float> (0, 0, 768, 576));

        // 0.4 x 88.32 = 35.328, for which font_for_size gives a 35-pixel font.
        const auto& font = font_for_size (0.4f * unit);
        EXPECT_EQ (font.getHeight(), 35.0f);
        EXPECT_EQ (glyph_numbers (recording.glyphs), visible_glyphs (font, info_text));
        for (const auto& glyph : recording.glyphs)
        {
            EXPECT_EQ (glyph.font_height, 35.0f);
            EXPECT_EQ (glyph.colour.getARGB(), 0xffffffffu);
        }
    }
}

TEST_F (DisplayTest, ErrorShowsTheRedPanelWhateverTheOtherState)
{
    struct case_t
    {
        bool bypassed;
        float mix;
    };
    // The panel text is a twelfth of the full display height: 576 / 12 = 48.
    const juce::Font panelFont = juce::Font().withHeight (576.0f / 12.0f);
    for (const auto [bypassed, mix] : { case_t { false, 0.0f }, case_t { true, 0.0f }, case_t { false, 60.0f },
                                        case_t { true, 60.0f } })
    {
        SCOPED_TRACE (juce::String ("bypassed ") + (bypassed ? "on" : "off") + ", mixes " + juce::String (mix));
        Set ("bypass", bypassed ? 1.0f : 0.0f);
        Set ("chorus.mix", mix);
        Set ("reverb.mix", mix);
        processor->GetErrors().Raise (quillarbor::Errors::output_too_loud);

        const auto& recording = Paint();
        // Two opposite corners being red shows that the panel covers the whole display.
        EXPECT_EQ (Pixel (2, 2), 0xffff0000u);
        EXPECT_EQ (Pixel (765, 573), 0xffff0000u);
        EXPECT_TRUE (recording.Paths().empty());

        const auto lines = glyph_lines (recording.glyphs);
        ASSERT_GE (lines.size(), 3u);
        EXPECT_EQ (lines[0], visible_glyphs (panelFont, "muting due to:"));
        EXPECT_EQ (lines[1], visible_glyphs (panelFont, "Output exceeds +24dBfs"));
        const auto all = glyph_numbers (recording.glyphs);
        const auto address = visible_glyphs (panelFont, quillarbor::product::support_email);
        ASSERT_GE (all.size(), address.size());
        // Comparing from the back checks that the glyphs end with the address, whatever comes
        // before it.
        EXPECT_TRUE (std::equal (address.rbegin(), address.rend(), all.rbegin())) << "ends with the support address";

        // Clearing brings the normal picture back at the next snapshot.
        processor->GetErrors().Clear();
        EXPECT_TRUE (processor->graphics.Update (processor.get(), false));
        Paint();
        EXPECT_NE (Pixel (2, 2), 0xffff0000u);
    }
}

TEST_F (DisplayTest, BypassShowsOnlyTheBanner)
{
    Set ("chorus.mix", 50.0f);
    Set ("reverb.mix", 50.0f);
    Set ("bypass", 1.0f);
    for (const bool mouseOver : { false, true })
    {
        SCOPED_TRACE (mouseOver ? "mouse over" : "mouse away");
        const auto& recording = Paint (mouseOver);
        EXPECT_TRUE (recording.Paths().empty()) << "no disc or dots";
        EXPECT_EQ (glyph_numbers (recording.glyphs),
                   visible_glyphs (font_for_size (0.12f * 529.92f), "all processing bypassed"));
        ASSERT_EQ (recording.fills.size(), 2u) << "background and band";
        // A band of 0.22 h centred on the region below t = 0.08 x 576 (h = 576 - t).
        const auto band = recording.fills[1].bounds;
        // Height 0.22 x 529.92 = 116.5824, centred: 46.08 + (529.92 - 116.5824) / 2 = 252.7488.
        EXPECT_FLOAT_EQ (band.getY(), 252.7488f);
        EXPECT_FLOAT_EQ (band.getHeight(), 116.5824f);
        EXPECT_EQ (band.getWidth(), 768.0f);
        // The band stays at 0x101010 even under the mouse, while the background around it
        // lightens.
        EXPECT_EQ (Pixel (banner_band.x, banner_band.y), 0xff101010u);
        EXPECT_EQ (Pixel (plain_background.x, plain_background.y), mouseOver ? 0xff202020u : 0xff101010u);
    }
}

TEST_F (DisplayTest, DotsSitOnTheModelsPlacesAtFullMix)
{
    // Place of a model point in the dot area, y below the centre drawn at 0.82 of its value.
    const auto place = [] (float x, float y)
    {
        // Screen y grows downward, so only points below the centre are drawn nearer to it. For
        // example place (-0.8, -0.8) = (105.984 + 0.1 x 556.032, 152.064 + 0.1 x 317.952) =
        // (161.5872, 183.8592).
        const float yy = y > 0.0f ? 0.82f * y : y;
        return juce::Point<float> { dot_area.getX() + (x + 1.0f) / 2.0f * dot_area.getWidth(),
                                    dot_area.getY() + (yy + 1.0f) / 2.0f * dot_area.getHeight() };
    };
    struct case_t
    {
        float mode;
        std::array<juce::Point<float>, 4> places;
        std::array<float, 4> sizes; // (0.7 u s + u - 2) x 1 + 2
    };
    // From the size formula, s = 0 gives u, s = 1 gives 1.7 u and s = 0.3 gives 1.21 u, the size
    // of dots 0 and 2 at mode 1.
    const float small = unit, large = 1.7f * unit;
    const case_t cases[] = {
        { 0.0f,
          { place (-0.8f, -0.8f), place (-0.8f, 0.8f), place (0.8f, -0.8f), place (0.8f, 0.8f) },
          { small, small, small, small } },
        { 1.0f,
          { place (-1.0f, -0.95f), place (0.0f, 0.95f), place (1.0f, -0.95f), place (0.0f, 0.95f) },
          { 1.21f * unit, large, 1.21f * unit, large } },
    };
    Set ("chorus.mix", 100.0f);
    Set ("reverb.mix", 20.0f);
    for (const auto& c : cases)
    {
        Set ("chorus.mode", c.mode);
        const auto dots = dots_of (Paint());
        ASSERT_EQ (dots.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE ("mode " + std::to_string (c.mode) + ", dot " + std::to_string (i));
            expect_near (dots[i].bounds.getCentre(), c.places[i], "centre");
            EXPECT_NEAR (dots[i].bounds.getWidth(), c.sizes[i], 1e-3f);
            // accent 0xd0d0d0 at brightness 0.7, alpha ((k - 0.1) x 1 + 0.1) x 0.3
            EXPECT_NEAR (dots[i].colour.getRed(), 0.7f * 255.0f, 0.5f);
            EXPECT_NEAR (dots[i].colour.getFloatAlpha(), 0.3f, 0.6f / 255.0f); // alpha is stored in 8 bits
        }
    }
}

TEST_F (DisplayTest, APointAtTheBottomEdgeIsDrawnAt0_82)
{
    // The 1974-S row has y = +-0.95: the lower dots sit at 0.82 x 0.95 below the middle,
    // the upper ones at the full 0.95 above it.
    Set ("chorus.mix", 100.0f);
    Set ("chorus.mode", 1.0f);
    const auto dots = dots_of (Paint());
    ASSERT_EQ (dots.size(), 4u);
    // Maps a dot's centre back to the model range -1 to 1, without undoing the 0.82 factor.
    const auto relative_y = [] (const RecordingRenderer::fill_t& dot)
    { return (dot.bounds.getCentreY() - dot_area.getY()) / dot_area.getHeight() * 2.0f - 1.0f; };
    // Dot 0, above the middle, keeps its full -0.95; dot 1, below it, lands at 0.82 x 0.95 =
    // 0.779.
    EXPECT_NEAR (relative_y (dots[0]), -0.95f, 1e-5f);
    EXPECT_NEAR (relative_y (dots[1]), 0.82f * 0.95f, 1e-5f);
}

TEST_F (DisplayTest, DotsGlideEasedBetweenTheModelsWhileSizesMoveLinearly)
{
    struct case_t
    {
        float mode;
        float way; // of the distance between the places at mode 0 and mode 1
    };
    Set ("chorus.mix", 100.0f);
    Set ("reverb.mix", 20.0f);
    Set ("chorus.mode", 0.0f);
    const auto from = dots_of (Paint());
    Set ("chorus.mode", 1.0f);
    const auto to = dots_of (Paint());
    ASSERT_EQ (from.size(), 4u);
    ASSERT_EQ (to.size(), 4u);

    // These are the same eased values as the Catmull-Rom test: the ends of the glide are the
    // measured mode 0 and mode 1 dots.
    for (const auto [mode, way] : { case_t { 0.25f, 0.203125f }, case_t { 0.5f, 0.5f }, case_t { 0.75f, 0.796875f } })
    {
        Set ("chorus.mode", mode);
        const auto dots = dots_of (Paint());
        ASSERT_EQ (dots.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", dot " + std::to_string (i));
            const auto a = from[i].bounds.getCentre(), b = to[i].bounds.getCentre();
            expect_near (dots[i].bounds.getCentre(), a + (b - a) * way, "centre");
            const float da = from[i].bounds.getWidth(), db = to[i].bounds.getWidth();
            // Widths follow the mode itself, not the eased way.
            EXPECT_NEAR (dots[i].bounds.getWidth(), da + (db - da) * mode, 1e-3f);
        }
    }
}

TEST_F (DisplayTest, AtZeroChorusMixDotsAreFaintTwoPixelSpecksHalfwayToTheCentre)
{
    Set ("reverb.mix", 30.0f);
    Set ("chorus.mix", 100.0f);
    const auto places = dots_of (Paint());
    Set ("chorus.mix", 0.0f);
    const auto dots = dots_of (Paint());
    ASSERT_EQ (places.size(), 4u);
    ASSERT_EQ (dots.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("dot " + std::to_string (i));
        // At mix 0 the size formula leaves only its + 2, and the alpha (k - 0.1) x 0 + 0.1 = 0.1
        // times 0.3 gives 0.03.
        EXPECT_NEAR (dots[i].bounds.getWidth(), 2.0f, 1e-4f);
        EXPECT_NEAR (dots[i].bounds.getHeight(), 2.0f, 1e-4f);
        EXPECT_NEAR (dots[i].colour.getFloatAlpha(), 0.03f, 0.6f / 255.0f); // alpha is stored in 8 bits
        // Each speck sits midway between its full-mix place and the middle of the dot area.
        expect_near (dots[i].bounds.getCentre(), (places[i].bounds.getCentre() + dot_centre) / 2.0f, "centre");
    }
}

TEST_F (DisplayTest, YearsCrossFadeWithTheModeAndFadeWithTheMix)
{
    struct case_t
    {
        float mix;  // percent
        float mode;
        float opacity1978, opacity1974;
    };
    Set ("reverb.mix", 10.0f);
    const float yearHeight = font_for_size (2.0f * unit).getHeight();
    const auto yearFont = font_for_size (2.0f * unit);
    // All five cases fit 0.5 x mix fraction x (1 - mode) for 1978 and 0.5 x mix fraction x mode
    // for 1974. For example mix 50, mode 0.25 gives 0.5 x 0.5 x 0.75 = 0.1875 and 0.0625.
    for (const auto& c : { case_t { 100.0f, 0.0f, 0.5f, 0.0f }, case_t { 100.0f, 0.5f, 0.25f, 0.25f },
                           case_t { 100.0f, 1.0f, 0.0f, 0.5f }, case_t { 50.0f, 0.25f, 0.1875f, 0.0625f },
                           case_t { 0.0f, 0.5f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE ("mix " + std::to_string (c.mix) + ", mode " + std::to_string (c.mode));
        Set ("chorus.mix", c.mix);
        Set ("chorus.mode", c.mode);
        std::vector<RecordingRenderer::glyph_t> years;
        // Years are picked out by font height alone. Even at zero opacity all eight glyphs are
        // expected to be drawn.
        for (const auto& glyph : Paint().glyphs)
            if (glyph.font_height == yearHeight)
                years.push_back (glyph);
        // 1978 is drawn first, then 1974, so the glyphs split at four.
        ASSERT_EQ (years.size(), 8u);
        const std::vector<RecordingRenderer::glyph_t> first (years.begin(), years.begin() + 4);
        const std::vector<RecordingRenderer::glyph_t> second (years.begin() + 4, years.end());
        EXPECT_EQ (glyph_numbers (first), visible_glyphs (yearFont, "1978"));
        EXPECT_EQ (glyph_numbers (second), visible_glyphs (yearFont, "1974"));
        for (const auto& glyph : first)
            EXPECT_NEAR (glyph.colour.getFloatAlpha(), c.opacity1978, 0.6f / 255.0f); // alpha is stored in 8 bits
        for (const auto& glyph : second)
            EXPECT_NEAR (glyph.colour.getFloatAlpha(), c.opacity1974, 0.6f / 255.0f); // alpha is stored in 8 bits
    }
}

TEST_F (DisplayTest, MouseOverShowsTheHintAndMonoModeLightsTheRightBox)
{
    struct case_t
    {
        bool mouseOver;
        bool inverted;
        const char* lit;   // the switch box drawn in dark on light
        const char* unlit;
    };
    Set ("chorus.mix", 40.0f);
    const auto& hintFont = font_for_size (0.12f * 529.92f);
    for (const auto& c : { case_t { false, false, "normal", "weird mono" }, case_t { true, true, "weird mono", "normal" } })
    {
        SCOPED_TRACE (c.lit);
        Set ("chorus.invertedmono", c.inverted ? 1.0f : 0.0f);
        const auto& recording = Paint (c.mouseOver);

        std::vector<RecordingRenderer::glyph_t> hint, lit, unlit;
        // The switch font height is taken from the last glyph, which relies on the switch text
        // being painted last.
        const auto switchHeight = recording.glyphs.back().font_height;
        for (const auto& glyph : recording.glyphs)
        {
            // The hint and switch fonts could share a height; excluding the switch height keeps
            // the two groups apart.
            if (glyph.font_height == hintFont.getHeight() && glyph.font_height != switchHeight)
                hint.push_back (glyph);
            else if (glyph.font_height == switchHeight)
                (glyph.colour.getARGB() == 0xff101010u ? lit : unlit).push_back (glyph);
        }
        const auto& switchFont = font_for_size (switchHeight);
        // With the mouse away, no hint glyphs may be drawn at all.
        EXPECT_EQ (glyph_numbers (hint), c.mouseOver ? visible_glyphs (hintFont, "click for alt. mode") : std::vector<int> {});
        EXPECT_EQ (glyph_numbers (lit), visible_glyphs (switchFont, c.lit));
        EXPECT_EQ (glyph_numbers (unlit), visible_glyphs (switchFont, c.unlit));
        // The unlit box text is drawn in the 0xd0d0d0 accent, while the lit box text takes the
        // dark 0x101010.
        for (const auto& glyph : unlit)
            EXPECT_EQ (glyph.colour.getARGB(), 0xffd0d0d0u);
    }
}
