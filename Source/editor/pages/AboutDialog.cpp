/*
 * Builds the about dialog: the constructor fills four tabs and adds the dismiss button, resized
 * lays them out in steps of a 48-pixel unit times ui_scale, and each time the dialog is shown the
 * diagnostics text is fetched again from the bound function. The dismiss button only hides the
 * dialog; clicks from any other button go to PluginDialog.
 */
#include "editor/pages/AboutDialog.h"

#include "editor/pages/AboutTexts.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

namespace
{
void make_static_text (juce::Label& label, const juce::String& text)
{
    label.setEditable (false, false);
    label.setJustificationType (juce::Justification::centredTop);
    label.setText (text, juce::dontSendNotification);
}
} // namespace

AboutDialog::AboutDialog (std::function<void()> onCloseFunction, std::function<std::string()> diagnosticsFunction)
    : PluginDialog (fmt::format ("about {} {}", quillarbor::product::word, quillarbor::product::version_text),
                    std::move (onCloseFunction)),
      diagnostics_text (std::move (diagnosticsFunction))
{
    addAndMakeVisible (tabs);
    const juce::Colour tab_colour { 0xff000000 };
    // False: the tabs never delete the pages, which are members of the dialog.
    tabs.addTab ("about", tab_colour, &about, false);
    tabs.addTab ("thanks", tab_colour, &thanks, false);
    tabs.addTab ("diagnostics", tab_colour, &diagnostics, false);
    tabs.addTab ("licenses", tab_colour, &licences, false);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour { 0xff474c4e });

    make_static_text (about, about_text());
    make_static_text (thanks, thanks_text());
    licences.setText (licence_text(), false);

    dismiss.setButtonText ("that all sounds very nice");
    addAndMakeVisible (dismiss);
    dismiss.addListener (this);
    dismiss.setWantsKeyboardFocus (false);
    dismiss.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

AboutDialog::~AboutDialog()
{
    // The tabs hold the texts without owning them; let go of them before the members go.
    tabs.clearTabs();
}

void AboutDialog::visibilityChanged()
{
    PluginDialog::visibilityChanged();
    // Refreshed on each show, so the diagnostics match the moment the dialog was opened.
    if (isVisible())
        RefreshDiagnostics();
}

void AboutDialog::RefreshDiagnostics()
{
    // An unbound function shows nothing rather than taking the host down.
    diagnostics.setText (diagnostics_text ? juce::String (diagnostics_text()) : juce::String(), false);
}

void AboutDialog::resized()
{
    PluginDialog::resized();

    // At ui_scale 1, u is 48: the bottom 72 px are split off, and their top 48 px become the
    // button row; a further 19.2 px gap sits above it, and the tabs are inset by 14.4 px at each
    // side.
    const float u = 48.0f * ui_scale;
    auto area = GetContentArea().toFloat();
    auto button_area = area.removeFromBottom (1.5f * u).removeFromTop (u);
    area.removeFromBottom (0.4f * u);
    area.removeFromLeft (0.3f * u);
    area.removeFromRight (0.3f * u);

    tabs.setTabBarDepth (static_cast<int> (u));
    tabs.setBounds (area.toNearestInt());

    button_area.removeFromRight (0.3f * u);
    button_area.removeFromLeft (0.3f * u);
    // Together with the margins above, this narrows the button by 3.5·u at each side, i.e. 168 px
    // at scale 1.
    button_area.removeFromLeft (3.2f * u);
    button_area.removeFromRight (3.2f * u);
    dismiss.setBounds (button_area.toNearestInt());

    // The font height follows the button's height (48 / 2.5 = 19.2 at scale 1) and is set again on
    // every resize, so it keeps pace with the scale.
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), button_area.getHeight() / 2.5f, juce::Font::plain);
    licences.applyFontToAllText (mono);
    diagnostics.applyFontToAllText (mono);
}

void AboutDialog::buttonClicked (juce::Button* button)
{
    if (button != &dismiss)
    {
        PluginDialog::buttonClicked (button);
        return;
    }
    // Dismissing is not closing: the editor is not told.
    setVisible (false);
}
