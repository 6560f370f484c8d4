#include "editor/pages/PresetsModel.h"

#include "editor/Fonts.h"
#include "processor/state/PresetCatalogue.h"

namespace
{
// A press on an unselected row selects it (which loads it) and reports the click at once;
// a click that comes this soon after a selection is that same press, not a second load.
constexpr juce::int64 reload_after_ms = 20;

const std::string& entry_or_empty (const std::vector<std::string>& entries, int row)
{
    static const std::string empty;
    return row >= 0 && static_cast<size_t> (row) < entries.size() ? entries[static_cast<size_t> (row)] : empty;
}
} // namespace

PresetsModel::PresetsModel (quillarbor::PresetCatalogue& catalogue, std::function<void (int)> loadFunction)
    : presets (&catalogue), load (std::move (loadFunction))
{
}

int PresetsModel::getNumRows()
{
    return presets->Count();
}

int PresetsModel::CurrentPreset() const noexcept
{
    return presets->current;
}

bool PresetsModel::IsRow (int row) const
{
    return presets->IsValidIndex (row);
}

const std::string& PresetsModel::CategoryOf (int row) const
{
    return entry_or_empty (presets->categories, row);
}

const std::string& PresetsModel::NameOf (int row) const
{
    return entry_or_empty (presets->names, row);
}

void PresetsModel::Load (int row)
{
    // A table that has not caught up with a changed list may report a row that is gone.
    if (IsRow (row))
        load (row);
}

void PresetsModel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (! selected && row != hovered_row)
        return;
    auto colour = presets->CategoryColour (CategoryOf (row), false);
    // Unknown and black categories still show which row is selected.
    if (colour.getBrightness() < 0.00001f)
        colour = juce::Colour { 0x80303030 };
    g.fillAll (colour);
}

void PresetsModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto& category = CategoryOf (row);
    g.setFont (font_for_size (0.8f * static_cast<float> (height)));

    const auto tag_box = [&]
    {
        g.setColour (presets->CategoryColour (category, false));
        g.fillRect (1, 1, width - 5, height - 2);
        g.setColour (presets->CategoryColour (category, true));
    };

    if (columnId == 1)
    {
        tag_box();
        g.drawText (juce::String (category), 0, 0, width - 3, height, juce::Justification::centred, false);
        return;
    }
    if (selected)
        tag_box();
    else
        g.setColour (juce::Colour { 0xffffffff });
    g.drawText (juce::String (NameOf (row)), 0, 0, width, height, juce::Justification::centredLeft, false);
}

void PresetsModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    if (clock() >= last_selection_change + reload_after_ms)
        Load (row);
}

void PresetsModel::selectedRowsChanged (int lastRowSelected)
{
    Load (lastRowSelected);
    last_selection_change = clock();
}
