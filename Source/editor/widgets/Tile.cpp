/*
 * Shows one tile of the editor's picture, chosen by its id. The background shows a copy of its
 * image stamped with the build label, the logo shows its image, and the buttons show only a hover
 * highlight, with the bypass tile also blinking. SetResolution chooses the picture, paint
 * stretches it onto the design rectangle, and mouseUp turns releases into click actions. paint
 * records the bypass state and blink phase it drew, which RefreshBypass compares against on each
 * frame tick.
 */
#include "editor/widgets/Tile.h"

#include "editor/BuildLabel.h"

#include <fmt/format.h>

#include <cmath>

using quillarbor::TileLayer;

Tile::Tile (const std::string& name, std::unordered_map<int, juce::Image> tileImages, TileLayer tileId,
            HoverFunction hoverFunction, ClickAction clickAction, Condition bypassCondition)
    : juce::ImageComponent (juce::String()),
      images (std::move (tileImages)),
      id (tileId),
      hover (std::move (hoverFunction)),
      click (std::move (clickAction)),
      condition (std::move (bypassCondition))
{
    setName (name);
    // The tile starts with no image, so nothing is drawn until SetResolution supplies a picture.
    setImage (juce::Image());
    if (id == TileLayer::background)
    {
        setOpaque (true);
    }
    else
    {
        setInterceptsMouseClicks (true, false);
        setRepaintsOnMouseActivity (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
}

Tile::~Tile() = default;

void Tile::mouseEnter (const juce::MouseEvent&)
{
    if (id != TileLayer::background && hover)
        hover (getName().toStdString(), true);
}

void Tile::mouseExit (const juce::MouseEvent&)
{
    if (id != TileLayer::background && hover)
        hover (getName().toStdString(), false);
}

void Tile::mouseUp (const juce::MouseEvent& e)
{
    // Where the button was released does not matter: a press that wandered off still acts.
    if (id == TileLayer::background || e.getNumberOfClicks() == 0)
        return;
    // Shift-clicking the logo sends clear_errors instead of the logo's own id.
    const auto action = id == TileLayer::logo && e.mods.isShiftDown() ? TileLayer::clear_errors : id;
    if (click)
        click (action);
}

void Tile::paint (juce::Graphics& g)
{
    const auto& picture = getImage();
    if (picture.isValid())
    {
        const auto destination = design_rect.translated ((float) -getX(), (float) -getY());
        const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit (picture.getBounds().toFloat(), destination);
        g.drawImageTransformed (picture, transform, false);
    }

    switch (id)
    {
        case TileLayer::background:
        case TileLayer::logo:
            return;
        case TileLayer::bypass:
        {
            const auto bypassed = condition ? condition() : false;
            // The state drawn here is what RefreshBypass later compares against.
            last_bypassed = bypassed;
            if (bypassed)
            {
                const auto firstHalf = InFirstBlinkHalf();
                last_first_half = firstHalf;
                // Example: a clock of 3000 gives 3000 % 2048 = 952, the first half, so the tile is
                // drawn at alpha 0.25.
                g.fillAll (juce::Colour (0xffff0000).withAlpha (firstHalf ? 0.25f : 0.65f));
            }
            break;
        }
        default:
            break;
    }

    // The background and logo have already returned, so only buttons get this highlight.
    if (isMouseOver (false))
    {
        g.setColour (juce::Colour (0xffffffff));
        g.setOpacity (0.2f);
        g.fillAll();
    }
}

void Tile::SetResolution (int resolution, float uiScale)
{
    // Only a change of resolution is acted on, so a new uiScale with the same resolution changes
    // nothing.
    if (resolution == current_resolution)
        return;
    current_resolution = resolution;
    if (images.empty())
        return;

    const auto found = images.find (resolution);
    // A resolution without an image gives an invalid picture, which paint then skips.
    const auto picture = found != images.end() ? found->second : juce::Image();
    if (id != TileLayer::background)
    {
        setImage (picture);
        return;
    }

    // Example: a picture 1728 wide gives c = 2.0. A mismatch with uiScale is only logged, and the
    // label is still drawn at c.
    const auto c = (float) picture.getWidth() / 864.0f;
    if (std::abs (uiScale - c) > 0.001f)
        juce::Logger::writeToLog (fmt::format (
            "res: {}, raw: [{},{}], img size: [{},{}], img bounds: [{},{}], ui_mult={:.3f}, calced={:.3f}", resolution,
            864, 1080, picture.getWidth(), picture.getHeight(), getWidth(), getHeight(), uiScale, c));

    // Drawn into a copy: the cached picture is shared by every editor and every switch back
    // to this resolution, and a label drawn over itself again and again turns solid.
    current_image = picture.createCopy();
    // Copying an invalid picture leaves current_image invalid, so the label is skipped.
    if (current_image.isValid())
    {
        juce::Graphics g (current_image);
        draw_build_label (g, c);
    }
    setImage (current_image);
}

void Tile::RefreshBypass()
{
    if (id != TileLayer::bypass)
        return;
    const auto bypassed = condition ? condition() : false;
    // Example: bypassed at both checks in the same blink phase gives no repaint. While not
    // bypassed, the blink phase is ignored.
    if (bypassed == last_bypassed && (! bypassed || InFirstBlinkHalf() == last_first_half))
        return;
    repaint();
}
