#pragma once

#include "editor/EditorTables.h"
#include "processor/resources/Assets.h"
#include "processor/resources/ResolutionRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class ZelthAudioProcessor;
class FirstShowing;
class ImgKnob;
class Screen;
class Tile;
class PluginSettings;
class AboutDialog;
class PresetsDialog;
class KeyboardLoan;

namespace quillarbor
{
class Errors;
class PresetCatalogue;

/** Editors alive in this process, of every instance; the frame pacing slows the others down
    when more than two are open. */
extern std::atomic<int> open_editor_count;

/** The plug-in's editor: a fixed 864 x 1080 design of pre-rendered images (background, tiles,
    film-strip knobs and the animated display) with three hidden dialog pages, sized so that
    one pixel of the chosen image set falls on one physical pixel of the display.

    The processor outlives it; the editor only holds references into it and polls it. */
class Editor : public juce::AudioProcessorEditor
{
public:
    Editor (ZelthAudioProcessor* processor, Errors* errorSlot, ResolutionRecord* resolutionRecord,
            PresetCatalogue* presetCatalogue);
    ~Editor() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    /** The editor sizes itself from the display's own scale: a host's factor changes nothing. */
    void setScaleFactor (float) override {}
    /** The keys belong to the host: the keyboard focus goes only to a component clicked that
        takes keys (a page's), never to one picked by default for a click elsewhere. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Layout and resolution
    void ApplyResolution (int resolution);
    void UpdateBounds (int resolution);
    bool NeedsBounds (int resolution) const;
    void PositionDialogs();
    /** Editor pixels per design unit at a resolution: its "ui" width / (864 x display scale). */
    float UiScale (int resolution) const;

    // Interaction (bound as the widgets' and pages' callbacks)
    void OnHover (const std::string& name, bool entered);
    void OpenNoticeLink();
    void OnTileAction (TileLayer id);
    void ToggleDialog (juce::Component* page);
    void OnSettingsChanged();
    void OnPageClosed() {}
    void SetupKnobDrag();

    // Frame pacing
    void OnFrame (int framesPerSecond);
    float AnimationSpeed() const;
    void TickElement (const std::string& name, int64_t now, float rate);
    bool ShouldTick (const std::string& name, float rate, int64_t now, int64_t lastPaint) const;
    void RefreshBypassTile();

    bool UsesOpenGL() const;

    // What the editor is made of, for its owner's checks.
    ImgKnob* GetKnob (const std::string& name) const;
    Screen* GetScreen (const std::string& name) const;
    Tile* GetTile (const std::string& name) const;
    juce::Label* GetHelpLabel() const noexcept { return help_label.get(); }
    PluginSettings* GetSettingsPage() const noexcept { return settings_page.get(); }
    AboutDialog* GetAboutPage() const noexcept { return about_page.get(); }
    PresetsDialog* GetPresetsPage() const noexcept { return presets_page.get(); }
    juce::OpenGLContext* GetOpenGLContext() const noexcept { return opengl_context.get(); }
    int GetFrameRate() const noexcept { return frame_rate; }
    int64_t GetLastFrameTime() const noexcept { return last_frame_time; }
    /** When the named element last changed at a tick; 0 before it ever did. */
    int64_t GetTickTime (const std::string& name) const;
    bool IsNoticeArmed() const noexcept { return notice_armed; }

private:
    std::unordered_map<int, juce::Image> LoadImages (const std::string& imageName) const;
    void MeasureUiImages (const std::unordered_map<int, juce::Image>& uiImages, std::map<int, float>& factors);
    void CreateDialogs (ZelthAudioProcessor* owner, PresetCatalogue* catalogue);
    void CreateTiles();
    void CreateScreens (ZelthAudioProcessor* owner, const std::unordered_map<int, juce::Image>& uiImages,
                        const std::map<int, float>& factors);
    void CreateKnobs (juce::AudioProcessorValueTreeState& state);
    void CreateHelpLabel();
    void AddChildren();
    void AddDialogs();
    /** A first start of this version shows the about page; runs when the editor is first on screen. */
    void CheckFirstRun();
    juce::Rectangle<int> HelpLabelBounds() const;

    std::unique_ptr<juce::VBlankAttachment> frame_tick;
    int64_t last_frame_time = 0;
    std::unordered_map<std::string, std::unique_ptr<ImgKnob>> knobs;
    std::unordered_map<std::string, std::unique_ptr<juce::SliderParameterAttachment>> knob_attachments;
    std::unordered_map<std::string, std::unique_ptr<Screen>> screens;
    std::unordered_map<std::string, std::unique_ptr<juce::ButtonParameterAttachment>> screen_attachments;
    std::unordered_map<std::string, std::unique_ptr<Tile>> tiles;
    std::unique_ptr<juce::Label> help_label;
    std::unique_ptr<PluginSettings> settings_page;
    std::unique_ptr<AboutDialog> about_page;
    std::unique_ptr<PresetsDialog> presets_page;
    std::map<int, juce::Rectangle<float>> ui_image_bounds;

    ZelthAudioProcessor* processor;
    Errors* errors;
    ResolutionRecord* resolution;
    const std::map<int, Assets>& image_sets;

    bool notice_armed = false;
    bool bounds_pending = true;

    const std::map<std::string, tile_def_t>& tiles_def;
    const std::map<std::string, screen_def_t>& screens_def;
    const std::map<std::string, knob_def_t>& knobs_def;
    const std::map<std::string, std::string>& links_def;

    std::function<void (const std::string&, bool)> hover_function;
    std::function<void()> settings_changed_function;
    std::function<void (int)> load_preset_function;
    std::function<void()> page_closed_function;

    std::map<std::string, long long> tick_times;
    std::unique_ptr<juce::OpenGLContext> opengl_context;
    int frame_rate = 60;
    std::unique_ptr<FirstShowing> first_showing;
    // Last: it hands the keys back while the pages and the window are still there.
    std::unique_ptr<KeyboardLoan> keyboard_loan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace quillarbor
