// The editor's answers to the user and the clock: help line and notice, tile actions,
// pages, settings changes and the frame tick that paces the animated display.
#include "editor/Editor.h"

#include "editor/display/ScreenGraphics.h"
#include "editor/EditorClock.h"
#include "editor/HelpTexts.h"
#include "editor/WebPages.h"
#include "editor/pages/AboutDialog.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/Screen.h"
#include "editor/widgets/Tile.h"
#include "processor/state/Settings.h"
#include "processor/update/RemoteStatusFetch.h"
#include "processor/ZelthAudioProcessor.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillarbor
{
namespace
{
// Remote-status kinds that carry a clickable notice; any other kind leaves the help line as plain,
// unclickable text.
constexpr int notice_update = 4;
constexpr int notice_news = 5;

bool is_notice (int kind)
{
    return kind == notice_update || kind == notice_news;
}
} // namespace

// Builds the help line: the remote status text by default, replaced by the control's help text
// when the pointer enters a name found in help_texts. Leaving a control (entered false) falls back
// to the status. Example: entering "logo" shows "Opens 'About' page." and the line no longer
// counts as a notice for sizing.
void Editor::OnHover (const std::string& name, bool entered)
{
    const auto status = processor->GetRemoteStatus();
    std::string line = status.text;
    bool notice_shown = is_notice (status.kind);

    // notice_armed makes this setup happen once, so later hovers never add the mouse listener
    // again.
    if (notice_shown && ! notice_armed && help_label != nullptr)
    {
        // From now on a click on the help line opens the notice's page.
        notice_armed = true;
        help_label->setInterceptsMouseClicks (true, false);
        help_label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        help_label->addMouseListener (this, false);
    }

    if (entered)
        if (const auto help = help_texts.find (name); help != help_texts.end())
        {
            line = help->second;
            notice_shown = false;
        }

    // The leading newline puts the text on the label's second line; an empty line gives an empty
    // text that clears the label.
    const juce::String text = line.empty() ? juce::String() : juce::String (fmt::format ("\n{}", line));
    // An unchanged text skips the bounds work and the label update below.
    if (help_label->getText() == text)
        return;

    auto bounds = HelpLabelBounds();
    // Example: a one-line notice measuring 200 px gets 220 px of bounds, or the full help-label
    // width if that is smaller. Help texts and multi-line notices keep the full width.
    if (notice_shown && ! line.empty() && line.find ('\n') == std::string::npos)
    {
        // A one-line notice is clickable only as far as its text reaches.
        const auto text_width = static_cast<int> (1.1f * help_label->getFont().getStringWidthFloat (juce::String (line)));
        bounds.setWidth (std::min (bounds.getWidth(), text_width));
    }
    if (bounds.getWidth() != help_label->getWidth())
        help_label->setBounds (bounds);
    help_label->setText (text, juce::dontSendNotification);
}

void Editor::mouseUp (const juce::MouseEvent& e)
{
    // Only releases on the help label count, and it receives mouse events only after a notice
    // armed it.
    if (e.eventComponent == help_label.get())
        OpenNoticeLink();
}

void Editor::OpenNoticeLink()
{
    // The status is read again at click time, so a status that has since become another kind opens
    // nothing.
    switch (processor->GetRemoteStatus().kind)
    {
        case notice_update: open_web_page (url_pattern::download); break;
        case notice_news: open_web_page (url_pattern::news); break;
        default: break;
    }
}

void Editor::OnTileAction (TileLayer id)
{
    switch (id)
    {
        case logo: ToggleDialog (about_page.get()); break;
        case settings: ToggleDialog (settings_page.get()); break;
        case help: open_web_page (url_pattern::help); break;
        case presets: ToggleDialog (presets_page.get()); break;
        case bypass: processor->ToggleBypass(); break;
        case upgrade: open_upgrade_page(); break;
        case clear_errors: errors->Clear(); break; // logs "Clearing errors" only when a code was set
        default: break;
    }
}

// Leaves at most one of the three pages visible: the others are hidden, matched by component name,
// then the chosen page flips. Dialogs are positioned just before a page is shown, never when it is
// hidden.
void Editor::ToggleDialog (juce::Component* page)
{
    for (juce::Component* other : { static_cast<juce::Component*> (about_page.get()), static_cast<juce::Component*> (presets_page.get()),
                                    static_cast<juce::Component*> (settings_page.get()) })
        if (other->isVisible() && other->getName() != page->getName())
            other->setVisible (false);

    if (page->isVisible())
    {
        page->setVisible (false);
        return;
    }
    PositionDialogs();
    page->setVisible (true);
}

void Editor::OnSettingsChanged()
{
    // Drag setup is redone on every settings change, but the images are only reapplied when the
    // chosen resolution index differs from the previous one.
    const int previous = resolution->resolution;
    const settings_t settings (errors);
    SetupKnobDrag();
    resolution->ChooseResolution (image_sets, settings.scaling, errors);
    if (resolution->resolution != previous)
        ApplyResolution (resolution->resolution);
}

void Editor::SetupKnobDrag()
{
    for (const auto& [name, knob] : knobs)
    {
        if (knob->getSliderStyle() != juce::Slider::RotaryVerticalDrag)
            knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The std::max keeps the span non-negative even if maximum is below minimum. Example: a
        // 0..10 knob spans 10 and gets 325; a 0..1 or 0..100 knob gets 275.
        const double span = std::max (knob->getMaximum(), knob->getMinimum()) - knob->getMinimum();
        knob->setMouseDragSensitivity (span > 2.0 && span < 50.0 ? 325 : 275);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame pacing

void Editor::OnFrame (int framesPerSecond)
{
    const int64_t now = editor_now();
    // Example: at 30 fps, calls within 33 ms of the last full tick return at once. last_frame_time
    // moves only after a full tick, so a hidden editor retries on every call.
    if (now - last_frame_time < static_cast<int64_t> (1000.0f / static_cast<float> (framesPerSecond)))
        return;
    if (! isShowing())
        return;

    const float speed = AnimationSpeed();
    for (const auto& [name, entry] : screen_graphics_table)
        TickElement (name, now, speed * entry.rate);
    RefreshBypassTile();
    last_frame_time = now;
}

float Editor::AnimationSpeed() const
{
    // Example: with 5 editors open and the mouse not over this one, speed is 1 - 0.3 = 0.7; from 7
    // editors on it stays at 0.5.
    const int open = open_editor_count.load();
    if (open > 2 && ! isMouseOverOrDragging (true))
        return std::max (0.5f, 1.0f - 0.1f * static_cast<float> (open - 2));
    return 1.0f;
}

void Editor::TickElement (const std::string& name, int64_t now, float rate)
{
    auto* screen = GetScreen (name);
    if (screen == nullptr || ! ShouldTick (name, rate, now, screen->GetLastPaintTime()))
        return;
    if (screen->UpdateDisplay()) // asks with the button's over-or-down state
    {
        // The tick time only advances when the display reports a change, so a screen with nothing
        // new is asked again on the next frame.
        tick_times[name] = now;
        screen->repaint();
    }
}

bool Editor::ShouldTick (const std::string& name, float rate, int64_t now, int64_t lastPaint) const
{
    // Example: rate 20 gives a 50 ms period; a tick needs 50 ms since the last recorded tick and
    // 12 ms since the screen last painted.
    const auto period = static_cast<int64_t> (1000.0f / rate);
    return now - GetTickTime (name) >= period && now - lastPaint >= period / 4;
}

void Editor::RefreshBypassTile()
{
    if (auto* tile = GetTile ("bypass"))
        tile->RefreshBypass();
}
} // namespace quillarbor
