/*
 * Builds the settings page as rows, each a label and a DropDown whose component name is the row
 * title. The constructor reads the stored settings once and preselects each box. comboBoxChanged
 * finds the right setter from the changed box's name and writes the choice at once. Choice values
 * are stored as combo ids shifted by item_id_offset. AddChoiceRow always appends one label and one
 * box together, so row_labels and row_boxes stay index-aligned. resized stacks the rows at a fixed
 * pitch and puts the footnote in the page's last pitch.
 */
#include "editor/pages/PluginSettings.h"

#include "editor/Fonts.h"
#include "processor/state/Settings.h"

namespace
{
// Row titles also name the boxes; a change is routed by the box's name.
constexpr const char* quality_row = "playback quality *";
// Each title must be unique and must match setter_for exactly: changing a title here changes which
// setter, if any, a change in that box calls.
constexpr const char* render_row = "render quality";
constexpr const char* scaling_row = "scaling";
constexpr const char* renderer_row = "graphics engine **";
constexpr const char* reduce_row = "ui mode **";
constexpr const char* automute_row = "automute **";
constexpr const char* update_row = "check for updates **";

// Example: the value 0, "fine, i guess", becomes id 100. Without the offset it would be id 0,
// which getSelectedId also returns when nothing is selected.
constexpr int item_id_offset = 100; // combo box ids must not be 0

using setter_t = void (*) (quillarbor::Errors* const&, int);

// Returns null for a name that is not a row title, and comboBoxChanged then ignores the change.
setter_t setter_for (const juce::String& row)
{
    if (row == quality_row) return settings_set_quality;
    if (row == render_row) return settings_set_render_hq;
    if (row == scaling_row) return settings_set_scaling;
    if (row == reduce_row) return settings_set_gfx_reduce;
    if (row == renderer_row) return settings_set_gfx_renderer;
    if (row == automute_row) return settings_set_automute;
    if (row == update_row) return settings_set_update_check;
    return nullptr;
}

// Rounds both edges and takes the size as their difference, so rectangles that touch in floats
// still touch in pixels. Example: x 10.4 and w 20.4 give left 10 and right 31, so a width of 21,
// where rounding the width alone would give 20.
juce::Rectangle<int> rounded_edges (float x, float y, float w, float h)
{
    const int left = juce::roundToInt (x);
    const int top = juce::roundToInt (y);
    return { left, top, juce::roundToInt (x + w) - left, juce::roundToInt (y + h) - top };
}
} // namespace

PluginSettings::PluginSettings (quillarbor::Errors* errorSlot, std::function<void()> onCloseFunction)
    : PluginDialog ("settings", std::move (onCloseFunction)),
      footnote ("help", "* updates on playback start   ** requires plugin restart"),
      errors (errorSlot)
{
    // The settings are read only here, so the boxes do not follow changes made to the file while
    // the page exists.
    const settings_t settings (errors);
    // Entries are listed in display order, which need not match their values: "pretty good" (value
    // 1) comes first.
    AddChoiceRow (quality_row,
                  { { 1, "pretty good [4x cpu]" }, { 0, "fine, i guess [default]" }, { 2, "meh [zero-latency]" } },
                  settings.quality);
    // Settings stored as booleans map to the choice values 0 and 1.
    AddChoiceRow (render_row, { { 0, "same as playback [default]" }, { 1, "best quality" } }, settings.render_hq ? 1 : 0);
    AddChoiceRow (scaling_row,
                  { { 0, "auto-select [default]" }, { 1, "override:  50%" }, { 2, "override: 100%" }, { 3, "override: 150%" } },
                  settings.scaling);
    // "direct2d" is kept so the stored value round-trips; on Linux it draws like auto-select.
    AddChoiceRow (renderer_row, { { 0, "auto-select [default]" }, { 1, "direct2d [best]" }, { 2, "opengl" } },
                  settings.gfx_renderer);
    AddChoiceRow (reduce_row, { { 0, "normal ui [default]" }, { 1, "reduced movement [beta]" } }, settings.gfx_reduce ? 1 : 0);
    AddChoiceRow (automute_row, { { 1, "mute @ +24dBfs [default]" }, { 0, "off [not recommended]" } }, settings.automute ? 1 : 0);
    AddChoiceRow (update_row, { { 1, "check for updates [default]" }, { 0, "don't check for updates" } },
                  settings.update_check ? 1 : 0);

    // Uses a single index for both vectors, which relies on AddChoiceRow keeping them the same
    // length.
    for (size_t i = 0; i < row_boxes.size(); ++i)
    {
        row_boxes[i]->addListener (this);
        row_boxes[i]->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*row_labels[i]);
        addAndMakeVisible (*row_boxes[i]);
    }
    addAndMakeVisible (footnote);
}

PluginSettings::~PluginSettings()
{
    // The boxes use the page's look-and-feel, which the base destroys after them.
    for (auto& box : row_boxes)
        box->setLookAndFeel (nullptr);
}

void PluginSettings::AddChoiceRow (const std::string& title, const std::vector<choice_t>& choices, int current)
{
    row_labels.push_back (std::make_unique<juce::Label> (title + "_lbl", title));
    auto& box = *row_boxes.emplace_back (std::make_unique<DropDown> (title));
    for (const auto& choice : choices)
        box.addItem (choice.text, choice.value + item_id_offset);
    // dontSendNotification keeps the preselection from going through comboBoxChanged and writing
    // the setting back.
    box.setSelectedId (current + item_id_offset, juce::dontSendNotification);
    // The page's look-and-feel outlives the box only because the destructor clears this pointer
    // first.
    box.setLookAndFeel (&feel);
}

juce::ComboBox* PluginSettings::FindRowBox (const std::string& title) const
{
    for (const auto& box : row_boxes)
        if (box->getName() == juce::String (title))
            return box.get();
    return nullptr;
}

void PluginSettings::resized()
{
    PluginDialog::resized();

    const float s = ui_scale;
    // At scale 1, the pitch is 60, the box 48 and the inset 3, so row i starts at 96 + 60·i. The
    // seven rows end at 516, and the footnote starts at 636 on a 696-high page.
    const float pitch = 60.0f * s;
    const float box_height = 48.0f * s;
    const float inset = (pitch - box_height) * 0.25f;
    const float top = 96.0f * s;
    const float left = 48.0f * s;
    const float label_width = 273.6f * s;
    const float box_width = 398.4f * s;

    // All row labels share one font, 80 % of the page font size.
    const auto& row_font = font_for_size (s * 32.4f * 0.8f);
    for (size_t i = 0; i < row_labels.size(); ++i)
    {
        const float y = top + static_cast<float> (i) * pitch;
        row_labels[i]->setFont (row_font);
        row_labels[i]->setBounds (rounded_edges (left, y, label_width, 0.95f * pitch));
        row_boxes[i]->setBounds (rounded_edges (left + label_width, y + inset, box_width, 0.95f * box_height));
    }
    footnote.setBounds (rounded_edges (left, static_cast<float> (getHeight()) - pitch, label_width + box_width, 0.95f * pitch));
}

void PluginSettings::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    // An id of 0 means no entry is selected, and nothing is written.
    if (id == 0)
        return;
    const auto name = box->getName();
    const auto setter = setter_for (name);
    if (setter == nullptr)
        return;
    // Removing the offset gives back the stored value; for example, id 102 writes 2.
    setter (errors, id - item_id_offset);
    // The editor applies a new scale at once; the page stays open.
    if (name == scaling_row && on_close)
        on_close();
}
