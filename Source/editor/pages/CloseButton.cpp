/*
 * Paints the page's close button as a single glyph sized to the button, with the light and dark
 * colours swapped while the mouse is over it.
 */
#include "editor/pages/CloseButton.h"

#include "editor/Fonts.h"

PluginDialogCloseButton::PluginDialogCloseButton() : juce::TextButton ("close") {}

void PluginDialogCloseButton::paint (juce::Graphics& g)
{
    constexpr juce::uint32 light = 0xffdddddd;
    const bool hovered = isMouseOver (false);
    // The glyph is 60 % of the button's height, so a 48-pixel button gets a 28.8-pixel font.
    g.setFont (symbol_font().withHeight (0.6f * static_cast<float> (getHeight())));
    if (hovered)
    {
        g.fillAll (juce::Colour { light });
        g.setColour (juce::Colour { 0xff000000 });
    }
    else
    {
        g.setColour (juce::Colour { light });
    }
    g.drawText (glyph, getLocalBounds(), juce::Justification::centred, false);
}
