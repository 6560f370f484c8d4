#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <unordered_map>

namespace quillarbor
{
class Errors;

/** One image set of the editor's pictures: the images of one size group of the image pack,
    keyed by name, and a transparent stand-in for names the set lacks. */
class Assets
{
public:
    /** Decodes the entries of one group of the image pack into this set. Despite the name it
        takes the pack file itself: an entry belongs to the group when its path begins with
        `prefix` (case-sensitive) and ends with `extension` (any case). */
    void LoadPackedFromFolder (const juce::File& pack, Errors& errors, const std::string& prefix,
                               const std::string& extension);

    /** Loads the "png" group of a resolution: "S", "M", "L" for 0, 1, 2. */
    void LoadResolution (juce::File pack, int resolution, Errors* errors);

    /** The image of that name. An empty set answers every name with the placeholder; a filled
        set that lacks the name raises error 3 and answers with the placeholder too. */
    const juce::Image& FindImage (const juce::String& name, Errors* errors) const;

    juce::Image placeholder { juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType() };
    std::unordered_map<juce::String, juce::Image> images;
};

/** The process-wide image cache: the sets of resolutions 0, 1 and 2, shared by every instance.
    Filled and emptied only under `instance_mutex`; read without a lock in between. */
extern std::map<int, Assets> shared_assets;

/** The pack-path prefix of a resolution's group ("S", "M", "L"), empty for any other value. */
std::string group_prefix (int resolution);

/** The name an entry's image is kept under: its path without folders and extension. */
juce::String image_name_of_entry (const juce::String& entryPath);

/** How many entries are decoded at once: one fewer than the physical cores, 2 to 8. */
int decode_batch_size (int physicalCores) noexcept;
} // namespace quillarbor

/** Fills `quillarbor::shared_assets` from the image pack in the resources folder. The caller
    holds `instance_mutex`. Raises error 4 without a resources folder (the cache then stays
    empty, so a later instance tries again) and error 2 for a missing or broken pack. */
void load_shared_assets (quillarbor::Errors* errors);

/** The same from a given folder; `load_shared_assets` passes the resources folder. */
void load_shared_assets_from (const juce::File& folder, quillarbor::Errors* errors);
