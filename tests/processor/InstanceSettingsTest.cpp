#include "processor/ZelthAudioProcessor.h"

#include "FileWrites.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
/** The keys of a settings file with their values, in file order. */
std::vector<std::pair<std::string, int>> FileKeys (const juce::File& file)
{
    std::vector<std::pair<std::string, int>> keys;
    if (const auto xml = juce::parseXML (file))
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            keys.emplace_back (value->getStringAttribute ("name").toStdString(), value->getIntAttribute ("val"));
    return keys;
}
} // namespace

// Whatever a hand-edited settings file holds besides, an instance adds the keys it lacks in
// one write of the file, and an instance made next finds them there and writes nothing.
TEST (InstanceSettings, AnInstanceAddsTheKeysTheFileLacksInOneWrite)
{
    TempUserFolder user;
    std::map<std::string, int> keys { { "update_check", 0 } }; // nothing leaves the machine
    for (int i = 0; i < 2000; ++i)
        keys["hand.edited." + std::to_string (i)] = i;
    ASSERT_TRUE (WriteSettingsFile (user, keys));
    const auto file = user.DataFolder().getChildFile ("zelth.xml");
    const auto before = FileKeys (file);

    FileWrites writes (file);
    {
        const auto first = std::make_unique<ZelthAudioProcessor>();
        EXPECT_EQ (writes.Take(), 1);
        const auto second = std::make_unique<ZelthAudioProcessor>();
    }
    EXPECT_EQ (writes.Take(), 0) << "the next instance, or the instances' end, wrote the file again";

    const auto after = FileKeys (file);
    ASSERT_EQ (after.size(), before.size() + 8) << "the eight missing keys";
    EXPECT_TRUE (std::equal (before.begin(), before.end(), after.begin())) << "the keys already there, in their order";
}
