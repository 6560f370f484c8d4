#include "editor/pages/PluginDialog.h"

#include "editor/Fonts.h"

namespace
{
constexpr juce::uint32 title_colour = 0xffd0d0d0;

juce::Colour border_colour()
{
    return juce::Colour { 0xff101010 }.interpolatedWith (juce::Colour { title_colour }, 0.25f);
}
} // namespace

PluginDialog::PluginDialog (const std::string& title, std::function<void()> onCloseFunction)
    : juce::TopLevelWindow (juce::String (title), false),
      on_close (std::move (onCloseFunction))
{
    setLookAndFeel (&feel);
    addAndMakeVisible (content_label);
    feel.setColour (juce::ListBox::backgroundColourId, juce::Colour { 0xff000000 });
    close_button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (close_button);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    close_button.addListener (this);
    // A page uses no keys itself (TopLevelWindow would take them at every click in it); nor
    // does its close button. Only the controls that use keys take them, when clicked.
    setWantsKeyboardFocus (false);
    close_button.setWantsKeyboardFocus (false);
}

PluginDialog::~PluginDialog()
{
    setLookAndFeel (nullptr);
}

void PluginDialog::SetUiScale (float scale)
{
    ui_scale = scale;
    feel.scale = scale;
}

juce::Rectangle<int> PluginDialog::GetContentArea() const
{
    const float s = ui_scale;
    return { juce::roundToInt (12.0f * s), juce::roundToInt (96.0f * s),
             juce::roundToInt (static_cast<float> (getWidth()) - 24.0f * s),
             juce::roundToInt (static_cast<float> (getHeight()) - 108.0f * s) };
}

void PluginDialog::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void PluginDialog::mouseDrag (const juce::MouseEvent& e)
{
    // No constrainer: the page may go anywhere, even partly outside the editor.
    dragger.dragComponent (this, e, nullptr);
}

void PluginDialog::paint (juce::Graphics& g)
{
    const float s = ui_scale;
    const int w = getWidth();
    const auto panel = getLocalBounds().toFloat();
    const float corner = 0.02f * static_cast<float> (w);

    // The context's initial colour (opaque black) fills the panel.
    g.fillRoundedRectangle (panel, corner);
    g.setColour (border_colour());
    g.drawRoundedRectangle (panel, corner, 1.0f);

    g.setFont (font_for_size (s * 32.4f * 1.2f));
    g.setColour (juce::Colour { title_colour });
    g.drawText (getName(), 0, static_cast<int> (12.0f * s), w, static_cast<int> (48.0f * s),
                juce::Justification::centred, false);

    g.setColour (border_colour());
    g.fillRect (0, static_cast<int> (12.0f * s + 48.0f * s + 12.0f * s), w, 1);
}

void PluginDialog::resized()
{
    const float s = ui_scale;
    const int strip = static_cast<int> (24.0f * s + 48.0f * s);
    content_label.setBounds (0, strip, getWidth(), getHeight() - strip);
    const int side = static_cast<int> (48.0f * s);
    close_button.setBounds (static_cast<int> (static_cast<float> (getWidth()) - 12.0f * s - 48.0f * s),
                            static_cast<int> (12.0f * s), side, side);
}

void PluginDialog::visibilityChanged()
{
    // Not TopLevelWindow's own, which takes the keyboard focus as well.
    if (isShowing())
        toFront (false);
}

void PluginDialog::buttonClicked (juce::Button* button)
{
    if (button != &close_button)
        return;
    setVisible (false);
    if (on_close)
        on_close();
}
