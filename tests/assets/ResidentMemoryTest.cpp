// What a process holding instances keeps resident, read from /proc/self/status, beside the
// bytes of the decoded image sets. Each test runs in a process of its own under CTest, so
// the first instance here is the first of the process.
#include "processor/resources/Assets.h"
#include "processor/Processor.h"
#include "processor/ZelthAudioProcessor.h"

#include "InstalledResources.h"
#include "PackFiles.h"
#include "Sanitizers.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using quillarbor::instance_count;
using quillarbor::shared_assets;

namespace
{
constexpr double mib = 1024.0 * 1024.0;

/** VmRSS of this process in bytes; 0 and a failed test when it cannot be read. */
int64_t resident_bytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stoll (line.substr (6)) * 1024; // in kB
    ADD_FAILURE() << "no VmRSS in /proc/self/status";
    return 0;
}

/** The pixel bytes of every decoded image in the cache. */
int64_t decoded_image_bytes()
{
    int64_t total = 0;
    for (const auto& [resolution, set] : shared_assets)
        for (const auto& [name, image] : set.images)
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            total += static_cast<int64_t> (data.lineStride) * data.height;
        }
    return total;
}

struct ResidentMemory : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (instance_count.load(), 0);
        ASSERT_USABLE (resources);
        ASSERT_TRUE (resources.InstallPack (pack_files::BuiltPack()));
    }

    OfflineUserFolder home;
    InstalledResources resources;
};
} // namespace

TEST_F (ResidentMemory, InstancesKeepLittleMoreThanTheDecodedImages)
{
    // A first instance that never had a pack: code, JUCE's singletons, a log, settings.
    {
        resources.RemovePack();
        ZelthAudioProcessor warmUp;
        warmUp.GetErrors().Clear();
        ASSERT_TRUE (shared_assets.empty() || decoded_image_bytes() == 0);
        ASSERT_TRUE (resources.InstallPack (pack_files::BuiltPack()));
    }
    ASSERT_EQ (instance_count.load(), 0);
    const int64_t base = resident_bytes();
    ASSERT_GT (base, 0);

    std::vector<std::unique_ptr<ZelthAudioProcessor>> instances;
    instances.push_back (std::make_unique<ZelthAudioProcessor>());
    ASSERT_EQ (instances.front()->GetErrors().Get(), 0);
    const int64_t images = decoded_image_bytes();
    const int64_t one = resident_bytes();
    while (instances.size() < 4)
        instances.push_back (std::make_unique<ZelthAudioProcessor>());
    const int64_t four = resident_bytes();

    std::cout << "resident before: " << base / mib << " MiB, with one instance: " << one / mib
              << " MiB, with four: " << four / mib << " MiB; decoded images: " << images / mib << " MiB\n";
    RecordProperty ("resident_before_kib", static_cast<int> (base / 1024));
    RecordProperty ("resident_one_kib", static_cast<int> (one / 1024));
    RecordProperty ("resident_four_kib", static_cast<int> (four / 1024));
    RecordProperty ("decoded_images_kib", static_cast<int> (images / 1024));

    ASSERT_GT (images, 0);
    // A sanitizer's allocator keeps freed blocks aside and pads every block.
    SKIP_LIMIT_UNDER_SANITIZER ("resident memory budget");
    // Nothing trims the process's heap: the decoding itself makes no whole-picture scratch
    // and keeps none of its row and inflate buffers, so what stays is the pictures and a
    // little bookkeeping, not a second copy of them.
    EXPECT_LT (one - base, images + static_cast<int64_t> (6 * mib));
    // Later instances share the pictures, and the large bypass buffers are not touched
    // before a prepare asks for them: each adds its small buffers only.
    EXPECT_LT (four - one, static_cast<int64_t> (3 * 2 * mib));
}
