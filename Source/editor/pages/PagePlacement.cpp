/*
 * Converts a page size given in 48-unit steps into pixel bounds centred in the editor.
 */
#include "editor/pages/PagePlacement.h"

juce::Rectangle<int> centred_page_bounds (int editorWidth, int editorHeight, page_size_t size, float uiScale)
{
    // Example: the about page at scale 1 is 691.2 units wide, which becomes 691 pixels; in an
    // 800-pixel editor, x = 54.4, which becomes 54.
    const float width = 48.0f * size.across * uiScale;
    const float height = 48.0f * size.down * uiScale;
    const float x = (static_cast<float> (editorWidth) - width) * 0.5f;
    const float y = (static_cast<float> (editorHeight) - height) * 0.5f;
    return { static_cast<int> (x), static_cast<int> (y), static_cast<int> (width), static_cast<int> (height) };
}
