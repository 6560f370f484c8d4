// The VST3 module's own factory, read through its exported entry points as a host's
// scanner does: vendor information, classes, categories and class ids.
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Writes the 16 bytes as 32 lowercase hex digits, high nibble first: a byte 0xab gives "ab".
std::string ClassId (const Steinberg::TUID cid)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i)
    {
        const auto byte = static_cast<unsigned char> (cid[i]);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// The interface id of IPluginFactory2, as the SDK defines it.
const Steinberg::TUID factory2Iid = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
} // namespace

TEST (VstFactory, VendorInformation)
{
    Vst3Module module;
    // dlerror gives the loader's last error message; it is streamed only when the handle is null.
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "quillarbor");
    EXPECT_STREQ (info.url, "https://quillarbor.example");
    EXPECT_STREQ (info.email, "support@quillarbor.example");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
}

TEST (VstFactory, ClassesWithCategoriesAndIdsFromTheMakerAndPluginCodes)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // IPluginFactory2 is reached through queryInterface with the id defined above. A successful
    // query hands over a reference, which is released at the end.
    ASSERT_EQ (module.factory->queryInterface (factory2Iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    struct Expected
    {
        const char* category;
        const char* classId;
    };
    // 'Qarb' and 'Zelt' are the last eight bytes of every class id.
    const Expected expected[] {
        { "Audio Module Class", "abcdef019182faeb516172625a656c74" },
        { "Component Controller Class", "abcdef011234abcd516172625a656c74" },
    };

    // The class order is fixed: index 0 must be the processor and index 1 the controller, because
    // expected is indexed by the same i.
    ASSERT_EQ (factory2->countClasses(), 2);
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
        // Adds the category to any failure reported in this iteration.
        SCOPED_TRACE (info.category);
        EXPECT_STREQ (info.category, expected[i].category);
        // The 16-byte id is compared through ClassId as a hex string.
        EXPECT_EQ (ClassId (info.cid), expected[i].classId);
        EXPECT_STREQ (info.name, "zelth");
        EXPECT_STREQ (info.vendor, "quillarbor");
        EXPECT_STREQ (info.version, "0.9.82");
        EXPECT_STREQ (info.subCategories, "Fx|Modulation|Reverb");
        EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
        // Only the "VST 3." prefix is checked, so any SDK version 3.x passes.
        EXPECT_EQ (std::strncmp (info.sdkVersion, "VST 3.", 6), 0) << info.sdkVersion;
    }
    // Gives back the reference taken by queryInterface.
    factory2->release();
}
