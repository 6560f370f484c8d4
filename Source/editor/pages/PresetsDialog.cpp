#include "editor/pages/PresetsDialog.h"

namespace
{
constexpr int category_column = 1;
constexpr int preset_column = 2;
} // namespace

// Members are built in declaration order, so model copies loadFunction before load moves from it;
// if load were declared before model, model would get an empty function.
PresetsDialog::PresetsDialog (quillarbor::PresetCatalogue& catalogue, std::function<void (int)> loadFunction,
                              std::function<void()> onCloseFunction)
    : PluginDialog ("presets", std::move (onCloseFunction)),
      model (catalogue, loadFunction),
      table ("presets list", &model),
      load (std::move (loadFunction))
{
    auto& header = table.getHeader();
    // A header height of 0 hides the header, but its columns still set the widths of the cells.
    table.setHeaderHeight (0);
    constexpr int column_flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                                 | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // Each column is at least 30 pixels wide and has no maximum (-1).
    header.addColumn ("Category", category_column, 30, 30, -1, column_flags);
    header.addColumn ("Preset", preset_column, 30, 30, -1, column_flags);

    table.setOpaque (false);
    for (auto* button : { &prev, &next, &random })
    {
        button->addListener (this);
        button->setWantsKeyboardFocus (false); // a click loads a preset; the keys stay the host's
    }

    addAndMakeVisible (table);
    addAndMakeVisible (prev);
    addAndMakeVisible (next);
    addAndMakeVisible (random);
}

PresetsDialog::~PresetsDialog() = default;

void PresetsDialog::setVisible (bool shouldBeVisible)
{
    PluginDialog::setVisible (shouldBeVisible);
    if (! shouldBeVisible)
        return;
    table.updateContent();
    const int current = model.CurrentPreset();
    if (! model.IsRow (current))
        return;
    juce::SparseSet<int> only;
    // The range is half-open, so {current, current + 1} selects only the current row.
    only.addRange ({ current, current + 1 });
    table.setSelectedRows (only, juce::dontSendNotification);
    // Scrolls only if the selection actually took.
    if (table.getSelectedRow() >= 0)
        table.scrollToEnsureRowIsOnscreen (current);
}

void PresetsDialog::resized()
{
    PluginDialog::resized();

    auto area = GetContentArea();
    const int width = area.getWidth();
    // Example: at scale 1 the about page's content is 612 pixels high. The button strip takes 612
    // / 13 = 47, a gap takes 565 / 32 = 17, and the table gets 548.
    auto strip = area.removeFromBottom (area.getHeight() / 13);
    area.removeFromBottom (area.getHeight() / 32);
    table.setBounds (area);

    // jmax keeps the row height at 1 pixel or more at very small scales.
    table.setRowHeight (juce::jmax (1, static_cast<int> (38.4f * ui_scale)));
    // Both columns share 95 % of the table width, split 23 to 77.
    const int columns = static_cast<int> (0.95f * static_cast<float> (table.getWidth()));
    table.getHeader().setColumnWidth (category_column, static_cast<int> (0.23f * static_cast<float> (columns)));
    table.getHeader().setColumnWidth (preset_column, static_cast<int> (0.77f * static_cast<float> (columns)));

    // From left to right: prev takes a sixth of the width, then a gap of 1/50, then next takes a
    // sixth; random takes the right-hand quarter.
    prev.setBounds (strip.removeFromLeft (width / 6));
    strip.removeFromLeft (width / 50);
    next.setBounds (strip.removeFromLeft (width / 6));
    random.setBounds (strip.removeFromRight (width / 4));
}

int PresetsDialog::RandomTarget (int selected)
{
    // Any preset but "default" (row 0) and the one already selected; with no such preset
    // there is nothing to surprise with.
    const int rows = model.getNumRows();
    const bool selected_counts = selected >= 1 && selected < rows;
    const int candidates = rows - 1 - (selected_counts ? 1 : 0);
    if (candidates <= 0)
        return -1;
    // Example: with 10 rows and row 4 selected, there are 8 candidates. nextInt gives 0 to 7, so
    // target is 1 to 8, and values from 4 up are shifted, giving 1 to 3 or 5 to 9.
    int target = 1 + dice.nextInt (candidates);
    if (selected_counts && target >= selected)
        ++target;
    return target;
}

void PresetsDialog::buttonClicked (juce::Button* button)
{
    const int rows = model.getNumRows();
    const int selected = table.getSelectedRow();
    int target = -1;
    if (button == &prev || button == &next)
    {
        if (rows <= 0)
            return;
        // % truncates toward zero: with nothing selected, "prev" lands on the second-last row.
        target = button == &prev ? (rows - 1 + selected) % rows : (selected + 1) % rows;
    }
    else if (button == &random)
    {
        target = RandomTarget (selected);
    }
    else
    {
        // Any other button, such as the close button, is handled by the frame.
        PluginDialog::buttonClicked (button);
        return;
    }
    SelectAndLoad (target);
}

void PresetsDialog::SelectAndLoad (int row)
{
    // Rejects the -1 that RandomTarget returns when there is no candidate.
    if (! model.IsRow (row))
        return;
    table.selectRow (row);
    load (row);
}
