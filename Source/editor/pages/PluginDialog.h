#pragma once

#include "editor/pages/CloseButton.h"
#include "editor/pages/PluginFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

/** The frame every page shares: a dark panel drawn inside the editor with a title strip, a
    close button and a separator. Only the title strip drags it; the rest is covered by an
    empty label that takes the clicks no page control takes.

    In a host the keys stay with the host: neither the frame, nor its labels and buttons take
    them; only a control that uses keys does, while it is in use. */
class PluginDialog : public juce::TopLevelWindow, public juce::Button::Listener
{
public:
    using CloseButton = PluginDialogCloseButton;

    PluginDialog (const std::string& title, std::function<void()> onCloseFunction);
    ~PluginDialog() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    /** Brings a page that is shown to the front without taking the keyboard: in a host, the
        keys stay with the host until the user clicks a control of the page that uses keys. */
    void visibilityChanged() override;

    /** Where a page lays out its own controls: below the title strip, inside the margins. */
    juce::Rectangle<int> GetContentArea() const;

    /** The editor's UI scale, written with the look-and-feel's scale at every layout. */
    void SetUiScale (float scale);
    float GetUiScale() const noexcept { return ui_scale; }

    PluginFeel& GetFeel() noexcept { return feel; }
    CloseButton& GetCloseButton() noexcept { return close_button; }

protected:
    PluginFeel feel;
    std::function<void()> on_close;
    float ui_scale = 1.0f;

private:
    CloseButton close_button;
    juce::Label content_label;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDialog)
};
