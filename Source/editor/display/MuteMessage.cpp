#include "editor/display/MuteMessage.h"

#include "processor/Errors.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

void draw_mute_message (juce::Graphics& g, juce::Rectangle<int> area, int errorCode)
{
    // The logo is named because a shift-click on it clears the code.
    const auto text = fmt::format ("muting due to:\n{}\nplugin config is intact.\nbackup session and restart, or\n"
                                   "shift-click 'quillarbor' logo to\nattempt recovery.\ncontact ",
                                   quillarbor::Errors::Text (errorCode))
                    + quillarbor::product::support_email;
    draw_message_panel (g, area, juce::String::fromUTF8 (text.c_str()));
}

void draw_message_panel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (juce::Colour (0xffff0000));
    g.fillRect (area);
    // Deliberately JUCE's default font: this must read even if the embedded faces failed.
    g.setFont (g.getCurrentFont().withHeight (static_cast<float> (area.getHeight()) / 12.0f));
    g.setColour (juce::Colour (0xffffffff));
    g.drawMultiLineText (text, 0, static_cast<int> (static_cast<float> (area.getHeight()) * 0.32f), area.getWidth(),
                         juce::Justification::centred, 0.0f);
}
