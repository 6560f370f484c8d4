// Two editors open in a host that hands every view the same run loop, as DAWs do: closing one
// leaves the other alive, drawing and answering the mouse.
#include "HostEditorFixture.h"
#include "SdkHost.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace sdk_host;

// The display at the 50 % scaling, in the view's own pixels (its design rectangle halved).
const juce::Rectangle<int> display_area { 24, 72, 384, 288 };

bool RedrawnWithin (x_windows::RedrawWatch& watch, juce::Rectangle<int> area)
{
    for (const auto& redrawn : watch.Take())
        if (redrawn.intersects (area))
            return true;
    return false;
}

TEST_F (HostEditor, ClosingOneOfTwoViewsOnOneRunLoopLeavesTheOtherAlive)
{
    WriteSettings ({ { "scaling", 1 } });
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Instance first (module);
    Instance second (module);
    ASSERT_TRUE (first.Valid());
    ASSERT_TRUE (second.Valid());
    const auto mix = second.ParameterId ("chorus.mix");
    const auto mono = second.ParameterId ("chorus.invertedmono");
    ASSERT_NE (mix, Steinberg::Vst::kNoParamId);
    ASSERT_NE (mono, Steinberg::Vst::kNoParamId);

    XConnection x;
    ASSERT_NE (x.display, nullptr);
    RunLoop loop;
    auto closing = std::make_unique<View> (first, loop, x, juce::Point<int> { 0, 0 });
    View staying (second, loop, x, { 460, 0 });
    ASSERT_TRUE (closing->Attached());
    ASSERT_TRUE (staying.Attached());
    EXPECT_EQ (staying.ScreenArea().getWidth(), 432);
    loop.Run (500);
    ASSERT_GT (loop.WatchedDescriptors(), 0u) << "the plug-in's events go through the host's run loop";

    closing.reset(); // the user closes the first editor
    loop.Run (300);
    EXPECT_GT (loop.WatchedDescriptors(), 0u) << "the open editor still has the host watch its events";

    // It repaints: the host moves a parameter and the display follows.
    x_windows::RedrawWatch watch (reinterpret_cast<void*> (staying.HostWindow()));
    ASSERT_TRUE (watch.Usable()) << "the X server's damage extension";
    loop.Run (300);
    watch.Take();
    const auto display = display_area + staying.ScreenArea().getPosition();
    ASSERT_EQ (staying.ScreenArea().getWidth(), 432);
    second.Controller()->setParamNormalized (mix, 0.5);
    bool redrawn = false;
    loop.Run (2000, [&] { return redrawn = redrawn || RedrawnWithin (watch, display); });
    EXPECT_TRUE (redrawn) << "the display was not redrawn after the host moved chorus.mix";

    // It answers the mouse: a click on the display switches the mono mode, and the host hears it.
    ClickAt (display.getCentre(), loop);
    loop.Run (2000, [&] { return second.Edited (mono, 1.0); });
    EXPECT_TRUE (second.Edited (mono, 1.0)) << "the click on the display never reached chorus.invertedmono";
}
} // namespace
