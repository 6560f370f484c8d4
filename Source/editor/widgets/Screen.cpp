/*
 * Shows a display callback's picture with an overlay laid on top of it. The overlay is a piece of
 * the background with the screen's label, composed once per resolution by SetImages. paintButton
 * first has the callback draw the picture and then stretches the current resolution's overlay onto
 * the design rectangle. UpdateDisplay polls the display for changes, and paint records when it
 * last ran. Clickable screens toggle their state, and the others are disabled.
 */
#include "editor/widgets/Screen.h"

#include "editor/Fonts.h"

#include <algorithm>
#include <cmath>

Screen::Screen (std::string screenName, std::string screenLabel, bool isClickable, const HoverCallback& hover,
                UpdateCallback update, PaintCallback paint)
    : juce::Button (juce::String()),
      name (std::move (screenName)),
      label (std::move (screenLabel)),
      clickable (isClickable),
      hover_callback (hover),
      update_callback (std::move (update)),
      paint_callback (std::move (paint))
{
    setOpaque (false);
    setWantsKeyboardFocus (false); // a mouse toggle: a click on it leaves the keys with the host
    if (clickable)
    {
        setClickingTogglesState (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        setClickingTogglesState (false);
        setEnabled (false);
    }
}

Screen::~Screen() = default;

void Screen::SetImages (const std::unordered_map<int, juce::Image>& uiImages,
                        const std::map<int, juce::Rectangle<float>>& rectangles,
                        const std::map<int, float>& unitsPerPixel)
{
    // Every resolution in uiImages needs an entry in both maps, because map::at throws
    // std::out_of_range otherwise.
    for (const auto& [resolution, background] : uiImages)
        overlays[resolution] = ComposeOverlay (background, rectangles.at (resolution), unitsPerPixel.at (resolution));
}

juce::Image Screen::ComposeOverlay (const juce::Image& background, juce::Rectangle<float> rectangle,
                                    float unitsPerPixel) const
{
    // Example: (10.4, 20.6, 50.3, 30) rounds to the edges 10, 21, 61 and 51, which gives a 51 x 30
    // area.
    const auto area = rectangle.toNearestIntEdges();
    // The size is kept at least 1 x 1 so an empty rectangle still makes a valid image, and it
    // starts cleared to transparent.
    juce::Image overlay (juce::Image::ARGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true,
                         juce::NativeImageType());
    juce::Graphics g (overlay);
    // One background pixel to one overlay pixel, transparency kept: the display shows through.
    g.drawImage (background, 0, 0, area.getWidth(), area.getHeight(), area.getX(), area.getY(), area.getWidth(),
                 area.getHeight());
    DrawLabelStrip (g, unitsPerPixel, area.toFloat());
    return overlay;
}

void Screen::DrawLabelStrip (juce::Graphics& g, float unitsPerPixel, juce::Rectangle<float> rectangle) const
{
    // The label is 28.8 design units high in image pixels. Example: at 2 units per pixel the font
    // is 14.4 pixels in a 24-pixel strip.
    g.setFont (strip_font().withHeight (28.8f / unitsPerPixel));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.drawText (juce::String::fromUTF8 (label.c_str()),
                juce::Rectangle<float> { 0.0f, 2.0f, rectangle.getWidth(), 48.0f / unitsPerPixel },
                juce::Justification::centred, false);
}

void Screen::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    if (hover_callback)
        hover_callback (name, true);
}

void Screen::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (hover_callback)
        hover_callback (name, false);
}

void Screen::paint (juce::Graphics& g)
{
    juce::Button::paint (g);
    // The time is taken after the Button has painted, so it marks the end of the paint.
    last_paint_time = juce::Time::currentTimeMillis();
}

bool Screen::IsWholeStep (const juce::AffineTransform& t) noexcept
{
    // The determinant is the transform's area scale. Example: scaling both axes by 0.5 gives 0.25.
    const double det = static_cast<double> (t.mat00) * t.mat11 - static_cast<double> (t.mat01) * t.mat10;
    for (const double step : { 0.25, 0.5, 1.0 })
        if (std::abs (det - step) < 1e-5)
            return true;
    return false;
}

void Screen::paintButton (juce::Graphics& g, bool, bool)
{
    // The design rectangle is moved into the screen's own coordinates, like the knob's and tile's.
    const juce::Rectangle<float> destination { design_rect.getX() - static_cast<float> (getX()),
                                               design_rect.getY() - static_cast<float> (getY()),
                                               design_rect.getWidth(), design_rect.getHeight() };

    const auto found = overlays.find (current_resolution);
    // The editor applies a resolution before it shows the screen; without an overlay for it
    // the picture is drawn alone rather than failing inside a paint.
    jassert (found != overlays.end());
    const juce::Image* overlay = found != overlays.end() ? &found->second : nullptr;

    juce::AffineTransform transform;
    if (overlay != nullptr)
        transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                        .getTransformToFit (overlay->getBounds().toFloat(), destination);

    // Scaled by anything but a whole step the overlay's edges fall between pixels: keep the
    // picture one pixel inside so nothing of it peeks out around the overlay.
    auto area = getLocalBounds();
    if (overlay_enabled && overlay != nullptr && ! IsWholeStep (transform))
        area = { 1, 1, std::max (0, getWidth() - 2), std::max (0, getHeight() - 2) };

    // The picture goes first so the overlay's transparent parts show it. The opacity is reset in
    // case the callback left the Graphics partly transparent.
    paint_callback (g, area, isMouseOver (false));
    g.setOpacity (1.0f);

    if (overlay_enabled && overlay != nullptr)
        g.drawImageTransformed (*overlay, transform, false);
}

bool Screen::UpdateDisplay()
{
    // A pressed button counts as hovered, so the display keeps its mouse-over picture during a
    // press.
    return update_callback (isOver() || isDown());
}
