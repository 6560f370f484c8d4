#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace quillarbor
{
class PresetCatalogue;
}

/** The preset table's rows: one per preset, category and name, tinted with the category's
    colour. Selecting a row loads its preset; clicking the row that is already selected
    loads it again. */
class PresetsModel : public juce::TableListBoxModel
{
public:
    using clock_t = std::function<juce::int64()>;

    PresetsModel (quillarbor::PresetCatalogue& catalogue, std::function<void (int)> loadFunction);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** The row under the mouse, -1 for none. */
    int GetHoveredRow() const noexcept { return hovered_row; }
    void SetHoveredRow (int row) noexcept { hovered_row = row; }

    /** Wall-clock milliseconds; tests replace it. */
    void SetClock (clock_t newClock) { clock = std::move (newClock); }

    /** The processor's current preset index. */
    int CurrentPreset() const noexcept;

    const std::string& CategoryOf (int row) const;
    const std::string& NameOf (int row) const;
    bool IsRow (int row) const;

private:
    void Load (int row);

    juce::int64 last_selection_change = 0;
    quillarbor::PresetCatalogue* presets;
    std::function<void (int)> load;
    int hovered_row = -1;
    clock_t clock = [] { return juce::Time::currentTimeMillis(); };
};
