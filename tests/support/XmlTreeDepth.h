#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>
#include <vector>

/** The levels of elements in a parsed tree (the root is level 1; text is no level), counted
    without recursion. */
inline int XmlTreeDepth (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, level);
        for (const auto* child : element->getChildIterator())
            if (! child->isTextElement())
                pending.push_back ({ child, level + 1 });
    }
    return deepest;
}

/** Removes the children of `root` whose elements nest deeper than `limit` levels (the root is
    level 1): what a reader with that nesting limit leaves out. Returns how many it removed. */
inline int RemoveChildrenDeeperThan (juce::XmlElement& root, int limit)
{
    std::vector<juce::XmlElement*> deep;
    for (auto* child : root.getChildIterator())
        if (! child->isTextElement() && XmlTreeDepth (*child) + 1 > limit)
            deep.push_back (child);
    for (auto* child : deep)
        root.removeChildElement (child, true);
    return static_cast<int> (deep.size());
}
