#pragma once

#include "editor/EditorTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

/** One rectangle of the editor's picture from `tile_table`: the background (the whole "ui"
    image plus the build label), the logo (its own image) or a button, a transparent hot spot
    over an icon of the background that it highlights while hovered. Reports hover by name and
    clicks by id; the bypass tile blinks red while the processor is bypassed. */
class Tile : public juce::ImageComponent
{
public:
    using HoverFunction = std::function<void (const std::string&, bool)>;
    using ClickAction = std::function<void (quillarbor::TileLayer)>;
    using Condition = std::function<bool()>;
    using Clock = std::function<int64_t()>;

    /** `images` holds the tile's own picture per resolution (empty for the buttons);
        `condition` answers whether the processor is bypassed (read by the bypass tile). */
    Tile (const std::string& name, std::unordered_map<int, juce::Image> images, quillarbor::TileLayer id,
          HoverFunction hover, ClickAction click, Condition condition);
    ~Tile() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Shows the tile's picture of `resolution`; the background also gets the build label.
        Nothing happens when the tile already shows that resolution. */
    void SetResolution (int resolution, float uiScale);

    /** The bypass tile's frame tick: repaints only when the bypass state or the blink phase
        differs from what was last drawn. Other tiles return at once. */
    void RefreshBypass();

    /** The tile's table rectangle times the UI scale, in editor pixels (sub-pixel exact). */
    void SetDesignRect (juce::Rectangle<float> rect) noexcept { design_rect = rect; }
    juce::Rectangle<float> GetDesignRect() const noexcept { return design_rect; }

    int GetResolution() const noexcept { return current_resolution; }
    quillarbor::TileLayer GetId() const noexcept { return id; }

    /** The background's picture of its current resolution, build label included. */
    const juce::Image& GetCurrentImage() const noexcept { return current_image; }

    /** Wall-clock milliseconds for the blink; tests give a clock of their own. */
    void SetClock (Clock newClock) { clock = std::move (newClock); }

private:
    bool InFirstBlinkHalf() const { return (clock() % 2048) < 1024; }

    juce::Rectangle<float> design_rect;
    std::unordered_map<int, juce::Image> images;
    int current_resolution = 99;
    quillarbor::TileLayer id;
    HoverFunction hover;
    ClickAction click;
    Condition condition;
    bool last_bypassed = false;
    bool last_first_half = false;
    // The background's own copy of the cached picture with the build label drawn in, so the
    // images shared by every editor of the process stay as loaded.
    juce::Image current_image;
    Clock clock = [] { return (int64_t) juce::Time::currentTimeMillis(); };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
};
