#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel every dialog page owns: JUCE's dark defaults with the interface face
    sized by the editor's UI scale, borderless popup lists and combo boxes without an arrow. */
class PluginFeel : public juce::LookAndFeel_V4
{
public:
    PluginFeel() = default;

    /** Written by the editor's layout together with the page's UI scale. */
    float scale = 1.0f;

    // Every text of a page uses one size, whatever the widget asks for.
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;

private:
    juce::Font PageFont() const;
};
