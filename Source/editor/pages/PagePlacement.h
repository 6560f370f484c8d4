#pragma once

#include <juce_graphics/juce_graphics.h>

/** A page's size in units of 48 design units. */
struct page_size_t
{
    float across;
    float down;
};

inline constexpr page_size_t settings_page_size { 16.0f, 14.5f };  // 768 x 696 design units
inline constexpr page_size_t presets_page_size { 14.4f, 15.0f };   // 691.2 x 720
inline constexpr page_size_t about_page_size { 14.4f, 15.0f };     // 691.2 x 720

/** Where the editor puts a page: its size at the page's UI scale, centred in the editor,
    every value truncated to whole pixels. */
juce::Rectangle<int> centred_page_bounds (int editorWidth, int editorHeight, page_size_t size, float uiScale);
