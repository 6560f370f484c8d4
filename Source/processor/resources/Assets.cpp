#include "processor/resources/Assets.h"

#include "processor/resources/DataFolders.h"
#include "processor/resources/PackImageDecoder.h"
#include "processor/Errors.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

namespace quillarbor
{
std::map<int, Assets> shared_assets;

std::string group_prefix (int resolution)
{
    switch (resolution)
    {
        case 0: return "S";
        case 1: return "M";
        case 2: return "L";
        default: return "";
    }
}

juce::String image_name_of_entry (const juce::String& entryPath)
{
    const int lastSeparator = std::max (entryPath.lastIndexOfChar ('/'), entryPath.lastIndexOfChar ('\\'));
    const auto fileName = entryPath.substring (lastSeparator + 1);
    const int lastDot = fileName.lastIndexOfChar ('.');
    return lastDot < 0 ? fileName : fileName.substring (0, lastDot);
}

int decode_batch_size (int physicalCores) noexcept
{
    return std::clamp (physicalCores - 1, 2, 8);
}

namespace
{
bool belongs_to_group (const juce::String& path, const std::string& prefix, const std::string& extension)
{
    return path.startsWith (juce::String (prefix)) && path.endsWithIgnoreCase (juce::String (extension));
}

juce::Image decode_entry (juce::InputStream& stream, const std::string& extension, const juce::Image& placeholder)
{
    if (extension == "png")
        return decode_pack_image (stream);
    return placeholder.createCopy();
}
} // namespace

void Assets::LoadPackedFromFolder (const juce::File& pack, Errors& errors, const std::string& prefix,
                                   const std::string& extension)
{
    const int batch = decode_batch_size (juce::SystemStats::getNumPhysicalCpus());

    if (! pack.existsAsFile())
    {
        errors.Raise (Errors::broken_resource_file);
        return;
    }

    juce::ZipFile archive (pack);
    const int entryCount = archive.getNumEntries();
    if (entryCount == 0) // also what a file that is not a ZIP archive reads as
    {
        errors.Raise (Errors::broken_resource_file);
        return;
    }

    // Every entry stream stays open until the whole group is decoded; each has its own
    // reader of the pack, so the decoding tasks share nothing.
    std::vector<std::unique_ptr<juce::InputStream>> streams;
    std::map<juce::String, std::future<juce::Image>> pending;
    bool undecodable = false;

    auto collect = [&]
    {
        for (auto& [name, task] : pending)
        {
            auto image = task.get();
            // A null image would reach the editor as a zero-sized picture (divisions by its
            // width, empty film strips): leave the name out, so its lookup raises error 3.
            if (image.isValid())
                images.insert_or_assign (name, std::move (image));
            else
                undecodable = true;
        }
        pending.clear();
    };

    for (int i = 0; i < entryCount; ++i)
    {
        const auto* entry = archive.getEntry (i);
        if (entry != nullptr && belongs_to_group (entry->filename, prefix, extension))
        {
            const auto name = image_name_of_entry (entry->filename);
            if (auto* raw = archive.createStreamForEntry (i))
            {
                streams.emplace_back (raw);
                if (auto earlier = pending.find (name); earlier != pending.end())
                {
                    earlier->second.wait(); // the later entry of the same name wins
                    pending.erase (earlier);
                }
                pending.emplace (name, std::async (std::launch::async, decode_entry, std::ref (*raw),
                                                   extension, std::cref (placeholder)));
            }
            else
            {
                undecodable = true; // an entry JUCE cannot open, e.g. an unknown compression
            }
        }

        if (static_cast<int> (pending.size()) >= batch || i == entryCount - 1)
            collect();
    }

    streams.clear();

    if (undecodable)
        errors.Raise (Errors::broken_resource_file);
}

void Assets::LoadResolution (juce::File pack, int resolution, Errors* errors)
{
    Errors discarded;
    LoadPackedFromFolder (pack, errors != nullptr ? *errors : discarded, group_prefix (resolution), "png");
}

const juce::Image& Assets::FindImage (const juce::String& name, Errors* errors) const
{
    if (images.empty())
        return placeholder;
    if (auto found = images.find (name); found != images.end())
        return found->second;
    if (errors != nullptr)
        errors->Raise (Errors::missing_image);
    return placeholder;
}
} // namespace quillarbor

void load_shared_assets (quillarbor::Errors* errors)
{
    load_shared_assets_from (resources_folder (errors), errors);
}

void load_shared_assets_from (const juce::File& folder, quillarbor::Errors* errors)
{
    if (! folder.isDirectory())
        return; // the cache stays empty, so the next instance tries again

    const auto pack = folder.getChildFile (fmt::format ("{}.pak", quillarbor::product::word));
    for (int resolution : { 0, 1, 2 })
        quillarbor::shared_assets[resolution].LoadResolution (pack, resolution, errors);
}
