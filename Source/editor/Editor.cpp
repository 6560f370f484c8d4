/*
 * Builds the editor from shared tables of tiles, screens, knobs and links, loading one image per
 * image set for each, then lays it out in design units scaled to the chosen set. The constructor's
 * order matters: the ui images are measured before the screens are cropped from them, and every
 * widget and the help label exist before ApplyResolution sizes them and before AddChildren stacks
 * them. resized places every child from its design rectangle; UiScale and editor_size turn a set's
 * measured width and the display scale into the editor's size.
 */
#include "editor/Editor.h"

#include "editor/display/ScreenGraphics.h"
#include "editor/EditorClock.h"
#include "editor/FirstShowing.h"
#include "editor/Fonts.h"
#include "editor/KeyboardLoan.h"
#include "editor/StandInImages.h"
#include "editor/pages/AboutDialog.h"
#include "editor/pages/PagePlacement.h"
#include "editor/pages/PluginSettings.h"
#include "editor/pages/PresetsDialog.h"
#include "editor/widgets/ImgKnob.h"
#include "editor/widgets/Screen.h"
#include "editor/widgets/SetBoundsContaining.h"
#include "editor/widgets/Tile.h"
#include "processor/ProductInfo.h"
#include "processor/state/Settings.h"
#include "processor/state/SettingsFile.h"
#include "processor/ZelthAudioProcessor.h"

#include <algorithm>

namespace quillarbor
{
// Raised in each Editor's constructor and lowered in its destructor.
std::atomic<int> open_editor_count { 0 };

namespace
{
constexpr float design_width = 864.0f;
constexpr float design_height = 1080.0f;
constexpr int first_run_version = static_cast<int> (product::version_code);

// Where the help line sits, in design units.
constexpr design_rect_t help_label_rect { 12.0f, 948.0f, 432.0f, 120.0f };

// A record filled without a display reports scale 1; guard against one never filled.
float usable_scale (float scale)
{
    // E.g. 0 or a negative scale is treated as 1.
    return scale > 0.0f ? scale : 1.0f;
}

juce::Rectangle<float> scaled (const design_rect_t& r, float scale)
{
    // Negative sizes become 0, so a rectangle never turns inside out.
    return { r.x * scale, r.y * scale, std::max (0.0f, r.width * scale), std::max (0.0f, r.height * scale) };
}

/** Moves the keyboard focus between components as usual, but offers none by default. */
class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

template <typename Map>
auto find_in (const Map& map, const std::string& name) -> decltype (map.begin()->second.get())
{
    const auto found = map.find (name);
    // A raw pointer into the map, or nullptr for an unknown name; ownership stays with the map.
    return found != map.end() ? found->second.get() : nullptr;
}
} // namespace

Editor::Editor (ZelthAudioProcessor* owner, Errors* errorSlot, ResolutionRecord* resolutionRecord,
                PresetCatalogue* presetCatalogue)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      errors (errorSlot),
      resolution (resolutionRecord),
      image_sets (shared_assets),
      tiles_def (tile_table),
      screens_def (screen_table),
      knobs_def (knob_table),
      links_def (screen_links),
      hover_function (std::bind (&Editor::OnHover, this, std::placeholders::_1, std::placeholders::_2)),
      settings_changed_function (std::bind (&Editor::OnSettingsChanged, this)),
      load_preset_function (std::bind (&Processor::setCurrentProgram, static_cast<Processor*> (owner), std::placeholders::_1)),
      page_closed_function (std::bind (&Editor::OnPageClosed, this))
{
    // Counted before anything else, and released in the destructor whatever was built.
    ++open_editor_count;

    if (UsesOpenGL())
    {
        opengl_context = std::make_unique<juce::OpenGLContext>();
        // Nearest sampling: textures are sized pixel for pixel, so filtering would only blur them.
        opengl_context->setTextureMagnificationFilter (juce::OpenGLContext::nearest);
        opengl_context->attachTo (*this);
        opengl_context->setSwapInterval (0);
    }

    setName (product::word);
    setResizable (false, false);
    // At every click JUCE's wrapper brings its window forward and looks for a component to
    // give the keys to: it looks no further than this editor, which offers none.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    const auto ui_images = LoadImages ("ui");
    std::map<int, float> factors;
    // factors maps each set to design units per image pixel; e.g. a 1728-pixel-wide "ui" image
    // gives 0.5.
    MeasureUiImages (ui_images, factors);

    CreateDialogs (owner, presetCatalogue);
    CreateTiles();
    CreateScreens (owner, ui_images, factors);
    CreateKnobs (owner->GetValueTreeState());
    CreateHelpLabel();
    SetupKnobDrag();
    // Needs the knobs, screens, tiles and help label already created: it dereferences each of
    // them.
    ApplyResolution (resolution->resolution);
    AddChildren();
    AddDialogs();
    keyboard_loan = std::make_unique<KeyboardLoan> (*this);
    // Not now: a host may build this editor only to ask whether there is one, and never show it.
    first_showing = std::make_unique<FirstShowing> (*this, [this] { CheckFirstRun(); });

    const settings_t settings (errors);
    last_frame_time = editor_now() + 10;
    // The rate is bound into the tick once here; a later change of the setting does not reach this
    // editor.
    frame_rate = settings.gfx_60fps ? 60 : 30;
    // JUCE 7's vertical-blank callback carries no timestamp; the tick reads the clock itself.
    frame_tick = std::make_unique<juce::VBlankAttachment> (this, std::bind (&Editor::OnFrame, this, frame_rate));
}

Editor::~Editor()
{
    // Released first, so its callback into CheckFirstRun cannot fire while the editor is being
    // torn down.
    first_showing.reset();
    if (opengl_context != nullptr && opengl_context->isAttached())
        opengl_context->detach();
    --open_editor_count;
    opengl_context.reset();
    // The members go in reverse order: every attachment before the widget it is attached to.
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

bool Editor::UsesOpenGL() const
{
    // 1 names a renderer this platform does not have: it draws with the default one, as for 0.
    return settings_t (errors).gfx_renderer == 2;
}

std::unordered_map<int, juce::Image> Editor::LoadImages (const std::string& imageName) const
{
    // Without the data folder there is no set; with an unreadable pack every set is empty.
    const bool no_pictures = std::all_of (image_sets.begin(), image_sets.end(), [] (const auto& set) { return set.second.images.empty(); });
    if (no_pictures)
        return stand_in_images (imageName);

    std::unordered_map<int, juce::Image> images;
    for (const auto& [set, assets] : image_sets)
        images[set] = assets.FindImage (juce::String (imageName), errors);
    return images;
}

void Editor::MeasureUiImages (const std::unordered_map<int, juce::Image>& uiImages, std::map<int, float>& factors)
{
    for (const auto& [set, image] : uiImages)
    {
        // A set whose "ui" image has no width gets neither bounds nor factor, and is later laid
        // out at the design size.
        if (image.getWidth() <= 0)
            continue;
        ui_image_bounds[set] = image.getBounds().toFloat();
        factors[set] = design_width / static_cast<float> (image.getWidth());
    }
}

void Editor::CreateDialogs (ZelthAudioProcessor* owner, PresetCatalogue* catalogue)
{
    settings_page = std::make_unique<PluginSettings> (errors, settings_changed_function);
    about_page = std::make_unique<AboutDialog> (page_closed_function,
                                                std::bind (&Processor::GetDiagnosticsText, static_cast<Processor*> (owner)));
    // The catalogue pointer is dereferenced, so it must not be null.
    presets_page = std::make_unique<PresetsDialog> (*catalogue, load_preset_function, page_closed_function);
}

void Editor::CreateTiles()
{
    for (const auto& [name, def] : tiles_def)
    {
        auto images = def.image.empty() ? std::unordered_map<int, juce::Image> {} : LoadImages (def.image);
        tiles[name] = std::make_unique<Tile> (name, std::move (images), def.id, hover_function,
                                              std::bind (&Editor::OnTileAction, this, std::placeholders::_1),
                                              std::bind (&Processor::IsBypassed, static_cast<Processor*> (processor)));
    }
}

void Editor::CreateScreens (ZelthAudioProcessor* owner, const std::unordered_map<int, juce::Image>& uiImages,
                            const std::map<int, float>& factors)
{
    using namespace std::placeholders;
    for (const auto& [name, def] : screens_def)
    {
        const auto link = links_def.find (name);
        const std::string linked_id = link != links_def.end() ? link->second : std::string();

        std::map<int, juce::Rectangle<float>> crops;
        for (const auto& [set, bounds] : ui_image_bounds)
            crops[set] = scaled (def.rect, bounds.getWidth() / design_width);

        // at() throws if a screen in the table has no graphics entry.
        const auto& graphics = screen_graphics_table.at (name);
        Screen::UpdateCallback update = std::bind (graphics.update, &owner->graphics, owner, _1);
        Screen::PaintCallback paint = std::bind (graphics.paint, &owner->graphics, _1, _2, _3);
        update (false); // the first snapshot

        auto screen = std::make_unique<Screen> (name, def.label, ! linked_id.empty(), hover_function, std::move (update),
                                                std::move (paint));
        screen->SetImages (uiImages, crops, factors);
        screens[name] = std::move (screen);

        auto& state = owner->GetValueTreeState();
        if (! linked_id.empty())
            if (auto* parameter = state.getParameter (linked_id))
                screen_attachments[linked_id] = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *screens[name],
                                                                                                   state.undoManager);
    }
}

void Editor::CreateKnobs (juce::AudioProcessorValueTreeState& state)
{
    for (const auto& [name, def] : knobs_def)
    {
        // The renderer setting is read again for every knob.
        knobs[name] = std::make_unique<ImgKnob> (name, ! UsesOpenGL(), LoadImages (name), &hover_function);
        if (auto* parameter = state.getParameter (name))
            knob_attachments[name] = std::make_unique<juce::SliderParameterAttachment> (*parameter, *knobs[name], state.undoManager);
    }
}

void Editor::CreateHelpLabel()
{
    help_label = std::make_unique<juce::Label> ("helptext", juce::String());
    help_label->setColour (juce::Label::textColourId, juce::Colour (0xf0e0e0e0));
    help_label->setJustificationType (juce::Justification::bottomLeft);
}

void Editor::AddChildren()
{
    // Later children sit in front, so the stacking is background tiles, screens, the other tiles,
    // the help line, then the knobs on top.
    for (const auto& [name, tile] : tiles)
        if (tile->GetId() == background)
            addAndMakeVisible (*tile);

    const bool reduced = settings_t (errors).gfx_reduce;
    for (const auto& [name, screen] : screens)
    {
        addAndMakeVisible (*screen);
        // The reduced-graphics setting is read once here, at construction.
        screen->SetOverlayEnabled (! reduced);
    }

    for (const auto& [name, tile] : tiles)
        if (tile->GetId() != background)
            addAndMakeVisible (*tile);

    addAndMakeVisible (*help_label);

    for (const auto& [name, knob] : knobs)
        addAndMakeVisible (*knob);
}

void Editor::AddDialogs()
{
    // Added hidden, so the pages take no room until shown.
    addChildComponent (*settings_page);
    addChildComponent (*about_page);
    addChildComponent (*presets_page);
}

void Editor::CheckFirstRun()
{
    if (settings_t (errors).last_version_run < first_run_version)
        about_page->setVisible (true);
    settings_file_t file (errors);
    // Written on every first showing, so the about page opens at most once per version.
    file.SetInt ("last_version_run", first_run_version);
}

// ---------------------------------------------------------------------------------------------
// Layout and resolution

float Editor::UiScale (int set) const
{
    const auto bounds = ui_image_bounds.find (set);
    // A set that was never measured is laid out at the design size.
    const float width = bounds != ui_image_bounds.end() ? bounds->second.getWidth() : design_width;
    // E.g. a 1728-pixel "ui" set on a display of scale 2 gives 1 / (0.5 × 2) = 1 editor pixel per
    // design unit; an 864-pixel set at scale 2 gives 0.5.
    return 1.0f / ((design_width / width) * usable_scale (resolution->scale));
}

void Editor::resized()
{
    const int set = resolution->resolution;
    if (bounds_pending && NeedsBounds (set))
    {
        // Cleared before UpdateBounds, whose setBounds can re-enter resized, so the first layout
        // corrects the size only once.
        bounds_pending = false;
        UpdateBounds (set);
    }

    const float e = UiScale (set);
    help_label->setBounds (HelpLabelBounds());

    for (const auto& [name, knob] : knobs)
        knob->SetFloatBounds (scaled (knobs_def.at (name).Square(), e));

    for (const auto& [name, screen] : screens)
    {
        const auto area = scaled (screens_def.at (name).rect, e);
        set_bounds_containing (*screen, area);
        screen->SetDesignRect (area);
    }

    for (const auto& [name, tile] : tiles)
    {
        const auto area = scaled (tiles_def.at (name).rect, e);
        set_bounds_containing (*tile, area);
        tile->SetDesignRect (area);
    }

    for (PluginDialog* page : { static_cast<PluginDialog*> (settings_page.get()), static_cast<PluginDialog*> (about_page.get()),
                                static_cast<PluginDialog*> (presets_page.get()) })
        page->SetUiScale (e);

    PositionDialogs();
}

juce::Rectangle<int> Editor::HelpLabelBounds() const
{
    const auto area = scaled (help_label_rect, UiScale (resolution->resolution));
    // Built from rounded edges rather than a rounded size, so the width is the difference of the
    // rounded edges and lines up with neighbours.
    return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                                     juce::roundToInt (area.getRight()), juce::roundToInt (area.getBottom()));
}

void Editor::ApplyResolution (int set)
{
    const float e = UiScale (set);
    help_label->setFont (font_for_size (e * 28.8f));

    // Knobs and screens already at this set are skipped; every tile is updated each time.
    for (const auto& [name, knob] : knobs)
        if (knob->GetResolution() != set)
            knob->SetResolution (set, e);

    for (const auto& [name, screen] : screens)
        if (screen->GetResolution() != set)
        {
            screen->SetResolution (set);
            screen->repaint();
        }

    for (const auto& [name, tile] : tiles)
        tile->SetResolution (set, e);

    UpdateBounds (set);
}

namespace
{
juce::Rectangle<int> editor_size (const std::map<int, juce::Rectangle<float>>& uiBounds, int set, float displayScale)
{
    const auto found = uiBounds.find (set);
    // A set never measured falls back to 864 × 1080; e.g. a 1728 × 2160 image at display scale 2
    // gives an 864 × 1080 editor.
    const auto bounds = found != uiBounds.end() ? found->second : juce::Rectangle<float> (design_width, design_height);
    return { juce::roundToInt (bounds.getX() / displayScale), juce::roundToInt (bounds.getY() / displayScale),
             juce::roundToInt (bounds.getWidth() / displayScale), juce::roundToInt (bounds.getHeight() / displayScale) };
}
} // namespace

void Editor::UpdateBounds (int set)
{
    const auto target = editor_size (ui_image_bounds, set, usable_scale (resolution->scale));
    // Compared first, so an unchanged size triggers no layout pass.
    if (getBounds() != target)
        setBounds (target);
}

bool Editor::NeedsBounds (int set) const
{
    return getBounds() != editor_size (ui_image_bounds, set, usable_scale (resolution->scale));
}

void Editor::PositionDialogs()
{
    const auto place = [this] (PluginDialog& page, page_size_t size)
    { page.setBounds (centred_page_bounds (getWidth(), getHeight(), size, page.GetUiScale())); };
    place (*settings_page, settings_page_size);
    place (*about_page, about_page_size);
    place (*presets_page, presets_page_size);
}

// ---------------------------------------------------------------------------------------------

ImgKnob* Editor::GetKnob (const std::string& name) const
{
    return find_in (knobs, name);
}

Screen* Editor::GetScreen (const std::string& name) const
{
    return find_in (screens, name);
}

Tile* Editor::GetTile (const std::string& name) const
{
    return find_in (tiles, name);
}

int64_t Editor::GetTickTime (const std::string& name) const
{
    const auto found = tick_times.find (name);
    return found != tick_times.end() ? found->second : 0;
}
} // namespace quillarbor
