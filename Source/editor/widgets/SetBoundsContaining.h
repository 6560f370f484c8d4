#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Places a component on the smallest whole-pixel rectangle that covers `area` (left and top
    rounded down, right and bottom rounded up), so a widget whose design rectangle falls
    between pixels still has room for all of it. */
inline void set_bounds_containing (juce::Component& component, juce::Rectangle<float> area)
{
    component.setBounds (area.getSmallestIntegerContainer());
}
