#pragma once

#include "SharedData.h"
#include "ContentSizedWindow.h"
#include "MessageLoop.h"
#include "PrivateNamespaces.h"
#include "SamePixels.h"
#include "Screenshots.h"
#include "SettledWindow.h"
#include "SettingsWriter.h"
#include "TempFolder.h"

#include "editor/Editor.h"
#include "editor/EditorClock.h"
#include "editor/WebPages.h"
#include "processor/resources/Assets.h"
#include "processor/ZelthAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** An editor shown the way a host shows one: as the content of a real window on the display,
    which takes its size from the editor. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::Component& editor)
        : window ("zelth", editor, NextPlace())
    {
        Pump (2000, [&editor] { return editor.isShowing(); });
        EXPECT_TRUE (Settle()) << "the window manager did not settle the editor's window";
    }

    /** Waits until the window manager is done with the window and it has the editor's size;
        after a change of the editor's size, call it before looking at what the display shows. */
    bool Settle() { return WaitUntilWindowSettles (window) && window.FitsContent(); }

    ContentSizedWindow window;

private:
    static juce::Point<int> NextPlace()
    {
        // The pointer away from every window (hovering changes what the display shows).
        juce::Desktop::setMousePosition ({ 1910, 1070 });
        // Side by side, so that the pointer can be over one of several.
        static int shown = 0;
        return { 20 + 460 * (shown++ % 3), 20 };
    }
};

/** The opened editor of a processor, with its window when shown. The editor goes before the
    processor, as in a host. */
struct open_editor_t
{
    std::unique_ptr<ZelthAudioProcessor> processor;
    std::unique_ptr<quillarbor::Editor> editor;
    std::unique_ptr<EditorWindow> window;

    open_editor_t() = default;
    open_editor_t (open_editor_t&&) = default;
    open_editor_t& operator= (open_editor_t&&) = default;
    ~open_editor_t()
    {
        window.reset();
        editor.reset();
        processor.reset();
    }
};

/** A temporary user folder with a settings file that starts no update check and has seen
    this version before (so no page opens by itself), and helpers to open editors in it. */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (shared_data::InPlace()) << "needs a private /opt and the built image pack. " << private_namespaces::Failure();
        WriteSettings ({});
    }

    void TearDown() override
    {
        set_editor_clock ({});
        set_web_page_opener ({});
    }

    /** Writes the settings file: these keys over the test defaults. */
    void WriteSettings (const std::map<std::string, int>& keys)
    {
        ASSERT_TRUE (WriteTestSettings (user, keys));
    }

    juce::File SettingsFile() const { return user.DataFolder().getChildFile ("zelth.xml"); }

    /** "last_version_run" as the settings file holds it; -1 when it holds none. */
    int StoredVersion() const { return ReadSettingsKey (user, "last_version_run"); }

    /** A processor with the error its construction may raise cleared. */
    static std::unique_ptr<ZelthAudioProcessor> MakeProcessor()
    {
        auto processor = std::make_unique<ZelthAudioProcessor>();
        processor->GetErrors().Clear();
        return processor;
    }

    /** The processor's editor, made the way a host asks for it. */
    static std::unique_ptr<quillarbor::Editor> MakeEditor (ZelthAudioProcessor& processor)
    {
        auto* made = processor.createEditorIfNeeded();
        auto* editor = dynamic_cast<quillarbor::Editor*> (made);
        EXPECT_NE (editor, nullptr);
        return std::unique_ptr<quillarbor::Editor> (editor);
    }

    /** Chooses the image set drawn at the design size (864 x 1080) on an unscaled display. */
    static void AtDesignSize (ZelthAudioProcessor& processor)
    {
        processor.GetResolution().scale = 1.0f;
        processor.GetResolution().resolution = 1;
    }

    /** A processor and its editor; shown in a window unless `show` is false. `prepare` runs on
        the processor before the editor is made (to set its resolution record, say). */
    static open_editor_t Open (bool show = true, const std::function<void (ZelthAudioProcessor&)>& prepare = {})
    {
        open_editor_t opened;
        opened.processor = MakeProcessor();
        if (prepare)
            prepare (*opened.processor);
        opened.editor = MakeEditor (*opened.processor);
        if (show && opened.editor != nullptr)
            opened.window = std::make_unique<EditorWindow> (*opened.editor);
        return opened;
    }

    TempUserFolder user;
};

/** The pixel at a point of a component as it draws itself. */
inline juce::Colour PixelOf (juce::Component& component, juce::Point<int> at)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (at.x, at.y);
}

