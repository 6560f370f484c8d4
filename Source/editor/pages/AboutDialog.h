#pragma once

#include "editor/pages/PluginDialog.h"
#include "editor/pages/ReadOnlyText.h"

#include <functional>
#include <string>

/** The about page: four tabs (about, thanks, diagnostics, licences) and a button that
    dismisses it. The diagnostics are taken afresh each time the page is shown. */
class AboutDialog : public PluginDialog
{
public:
    AboutDialog (std::function<void()> onCloseFunction, std::function<std::string()> diagnosticsFunction);
    ~AboutDialog() override;

    void visibilityChanged() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Replaces the diagnostics tab's text with the instance's current values. */
    void RefreshDiagnostics();

    juce::TabbedComponent& GetTabs() noexcept { return tabs; }
    juce::TextEditor& GetDiagnostics() noexcept { return diagnostics; }
    juce::TextEditor& GetLicences() noexcept { return licences; }
    juce::Label& GetAboutText() noexcept { return about; }
    juce::Label& GetThanksText() noexcept { return thanks; }
    juce::TextButton& GetDismissButton() noexcept { return dismiss; }

private:
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Label about;
    juce::Label thanks;
    ReadOnlyText diagnostics;
    ReadOnlyText licences;
    juce::TextButton dismiss;
    std::function<std::string()> diagnostics_text;
};
