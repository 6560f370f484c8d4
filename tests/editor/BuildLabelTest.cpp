#include "editor/BuildLabel.h"
#include "processor/ProductInfo.h"

#include "WidgetTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using juce::AudioProcessor;

/** Sets the format the module counts as loaded as, and puts the old one back. */
class LoadedAs
{
public:
    explicit LoadedAs (AudioProcessor::WrapperType type) : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
    ~LoadedAs() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

private:
    AudioProcessor::WrapperType previous;
};

TEST (BuildLabel, NamesTheFormatAfterTheBuildIdentifier)
{
    const std::string id = quillarbor::product::build_id;
    ASSERT_EQ (id.size(), 40u);
    EXPECT_EQ (id.find_first_not_of ("0123456789abcdef"), std::string::npos);

    struct format_case_t
    {
        AudioProcessor::WrapperType type;
        const char* name;
    };
    for (const auto& [type, name] : { format_case_t { AudioProcessor::wrapperType_VST3, "VST3" },
                                      format_case_t { AudioProcessor::wrapperType_AAX, "AAX" },
                                      format_case_t { AudioProcessor::wrapperType_AudioUnit, "AU" },
                                      format_case_t { AudioProcessor::wrapperType_AudioUnitv3, "AUv3" },
                                      format_case_t { AudioProcessor::wrapperType_Standalone, "App" },
                                      format_case_t { AudioProcessor::wrapperType_LV2, "" },
                                      format_case_t { AudioProcessor::wrapperType_Undefined, "" } })
    {
        LoadedAs loaded (type);
        EXPECT_EQ (wrapper_name(), name);
        EXPECT_EQ (build_label_text(), id + " " + name);
    }
}

/** The box around the pixels that the label lit on a black picture. */
juce::Rectangle<int> LitArea (const juce::Image& image, int* brightest = nullptr)
{
    juce::Rectangle<int> lit;
    int top = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getRed() > 40)
                lit = lit.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : lit.getUnion ({ x, y, 1, 1 });
            top = std::max (top, (int) pixel.getRed());
        }
    if (brightest != nullptr)
        *brightest = top;
    return lit;
}

TEST (BuildLabel, SitsRightAlignedJustBelowTheLogosTop)
{
    LoadedAs loaded (AudioProcessor::wrapperType_VST3);
    struct scale_case_t
    {
        float scale;
        int width, height;
    };
    for (const auto& [scale, width, height] :
         { scale_case_t { 1.0f, 864, 1080 }, scale_case_t { 1.5f, 1296, 1620 }, scale_case_t { 0.5f, 432, 540 } })
    {
        auto image = widget_test::Filled (width, height, juce::Colours::black);
        {
            juce::Graphics g (image);
            draw_build_label (g, scale);
        }
        int brightest = 0;
        const auto lit = LitArea (image, &brightest);
        // The label's box is (92, 988, 768, 19.2) design units: right edge 4 units in from the
        // design's right edge, top 4 units below the logo's top.
        const juce::Rectangle<float> box { 92.0f * scale, 988.0f * scale, 768.0f * scale, 19.2f * scale };
        ASSERT_FALSE (lit.isEmpty()) << scale;
        EXPECT_GE (lit.getX(), (int) box.getX()) << scale;
        EXPECT_GE (lit.getY(), (int) box.getY() - 1) << scale;
        EXPECT_LE (lit.getRight(), (int) std::ceil (box.getRight()) + 1) << scale;
        EXPECT_LE (lit.getBottom(), (int) std::ceil (box.getBottom()) + 1) << scale;
        // Right-aligned: the text ends near the box's right edge and leaves its left part dark.
        EXPECT_GT (lit.getRight(), box.getRight() - 6.0f * scale) << scale;
        EXPECT_GT (lit.getX(), box.getX() + box.getWidth() * 0.25f) << scale;
        // White at 75 %: a fully covered pixel over black gives 191 (small text may cover none).
        if (scale >= 1.0f)
            EXPECT_NEAR (brightest, 191, 2) << scale;
        else
            EXPECT_LE (brightest, 193) << scale;
    }
}
} // namespace
