/*
 * Gives each dialog page a single text size and a flat combo box. Every font comes from PageFont,
 * which reads the scale field on each call, so once the editor writes a new scale, the next layout
 * or paint uses it. Combo boxes are drawn as a plain rounded box, and their label fills the box
 * because there is no arrow.
 */
#include "editor/pages/PluginFeel.h"

#include "editor/Fonts.h"

juce::Font PluginFeel::PageFont() const
{
    // At scale 1 every page text is 32.4 units high; at scale 1.5 it is 48.6.
    return font_for_size (scale * 32.4f);
}

juce::Font PluginFeel::getTextButtonFont (juce::TextButton&, int) { return PageFont(); }
juce::Font PluginFeel::getPopupMenuFont() { return PageFont(); }
juce::Font PluginFeel::getComboBoxFont (juce::ComboBox&) { return PageFont(); }
juce::Font PluginFeel::getLabelFont (juce::Label&) { return PageFont(); }
juce::Font PluginFeel::getTabButtonFont (juce::TabBarButton&, float) { return PageFont(); }

int PluginFeel::getMenuWindowFlags()
{
    // No drop shadow: the lists open inside the plug-in's own window.
    return 0;
}

void PluginFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // A box inside a ChoicePropertyComponent gets square corners; every other box gets 3-pixel
    // corners.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), corner);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset by half a pixel so that the 1-pixel line falls on whole pixels; jmax
    // keeps the size from going negative for a box of zero width or height.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (width - 1, 0)),
                            static_cast<float> (juce::jmax (height - 1, 0)), corner, 1.0f);
}

void PluginFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (label.getMouseCursor() != juce::MouseCursor::PointingHandCursor)
        label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Without an arrow the text may use the whole width.
    label.setBounds (1, 1, box.getWidth() - 1, box.getHeight() - 2);
    // The font is set again at each layout, so a label picks up a change of scale.
    label.setFont (getComboBoxFont (box));
}
