#pragma once

#include "Vst3Module.h"
#include "XConnection.h"

#include <juce_graphics/juce_graphics.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A host made of the VST3 SDK's interfaces alone, as DAWs that do not use JUCE are: it makes
    a component and its controller, shows their editor view in an X window of its own, and runs
    the plug-in's events through the one run loop that it hands to every view. */
namespace sdk_host
{
/** The host's run loop: watches the descriptors that plug-ins register and calls their
    handlers when there is something to read, and runs their timers. */
class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** Runs the loop for `milliseconds`, or until `done` says so. */
    void Run (int milliseconds, const std::function<bool()>& done = {});

    /** How many descriptors plug-ins have the host watch for them. */
    size_t WatchedDescriptors() const noexcept { return watches.size(); }

private:
    struct watch_t
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct timer_t
    {
        Steinberg::Linux::ITimerHandler* handler;
        int interval;
        juce::uint32 due;
    };

    std::vector<watch_t> watches;
    std::vector<timer_t> timers;
};

/** An edit that the plug-in reported to the host (IComponentHandler::performEdit). */
struct edit_t
{
    Steinberg::Vst::ParamID id;
    double value;
};

/** A restart that the plug-in asked the host for (IComponentHandler::restartComponent), and
    the thread it came on. */
struct restart_t
{
    Steinberg::int32 flags;
    std::thread::id thread;
};

/** One plug-in instance: its component and controller made by the module's factory and
    connected, and a component handler that records the edits its editor makes. The plug-in
    may call the handler on threads of its own (its message thread while no editor is open), so
    what the handler records is guarded, as a host must guard it. */
class Instance : private Steinberg::Vst::IComponentHandler
{
public:
    explicit Instance (Vst3Module& module);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool Valid() const noexcept { return component != nullptr && controller != nullptr; }
    Steinberg::Vst::IEditController* Controller() const noexcept { return controller; }

    /** The id of the parameter with this title, or kNoParamId. */
    Steinberg::Vst::ParamID ParameterId (const std::string& title) const;

    /** Whether the editor has reported an edit of this parameter to this value. */
    bool Edited (Steinberg::Vst::ParamID id, double value) const;

    /** Sets a parameter as a host's own control does while the transport stands still. */
    void SetParameter (Steinberg::Vst::ParamID id, double value);

    /** The component's state, as a host saves it with a project. */
    std::vector<char> SaveState() const;

    /** Loads a saved state as a host loads a project: into the component, then into the
        controller; returns whether the component took it. */
    bool RestoreState (const std::vector<char>& state);

    /** Whether the plug-in has told the host that this parameter is now at this value since
        the last ForgetNotices: by an edit of it, by a change reported from a processing block,
        or by a restart that has the host read all values again (read here). */
    bool Told (Steinberg::Vst::ParamID id, double value) const;
    void ForgetNotices();

    /** The restarts asked for since the last ForgetNotices, in the order they came. */
    std::vector<restart_t> Restarts() const;
    /** Whether the editor has reported any edit since the last ForgetNotices. */
    bool AnyEdits() const;
    /** The parameter changes that processing blocks reported since the last ForgetNotices. */
    std::vector<edit_t> Reported() const;

    /** Plays blocks of stereo noise of this peak through the component at 48 kHz, as a host's
        audio thread does (here on the caller's thread), and returns the output's peak. The
        first block carries `automation` as the host's parameter changes; the parameter changes
        that the blocks report are handed to the controller. */
    float Play (float peak, int blocks, const std::vector<edit_t>& automation = {});

private:
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool connected = false;

    mutable std::mutex notices_lock; // guards the three below
    std::vector<edit_t> edits;
    std::vector<edit_t> outputs; // reported by processing blocks
    std::vector<restart_t> restarts;
};

/** An instance's editor view attached to a window of the host's own, placed at a point of the
    screen (the window manager leaves it alone), with the host's run loop. The view is removed
    and released when this goes, as a host does when the user closes the editor. */
class View : private Steinberg::IPlugFrame
{
public:
    View (Instance& instance, RunLoop& loop, XConnection& connection, juce::Point<int> at);
    ~View();

    View (const View&) = delete;
    View& operator= (const View&) = delete;

    bool Attached() const noexcept { return attached; }
    /** Removes and releases the view, as a host does when the user closes the editor; the
        host's window and the windows of the host's own inside it stay. */
    void Close();
    /** The host's window that the view is attached to. */
    Window HostWindow() const noexcept { return window; }
    /** Where the view is on the screen. */
    juce::Rectangle<int> ScreenArea() const noexcept { return area; }

private:
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* resized, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    RunLoop& run_loop;
    Display* display;
    Window window = 0;
    Steinberg::IPlugView* view = nullptr;
    juce::Rectangle<int> area;
    bool attached = false;
};

/** The host's keyboard: an input-only window of the host's own inside its window, beside the
    plug-in's, that holds the X input focus, as GTK hosts keep it (keys then reach the host
    wherever the pointer is). It records the keys pressed in it. */
class HostKeyboard
{
public:
    HostKeyboard (XConnection& connection, Window hostWindow);
    ~HostKeyboard();

    HostKeyboard (const HostKeyboard&) = delete;
    HostKeyboard& operator= (const HostKeyboard&) = delete;

    Window FocusWindow() const noexcept { return window; }
    /** The window that holds the display's input focus now. */
    Window Focused() const;
    /** The keys (as key symbols) pressed in the host's focus window since the last call. */
    std::vector<KeySym> TakeKeyPresses();

private:
    Display* display;
    Window window = 0;
};

/** Clicks the first button of the display's real pointer at a point of the screen, as a mouse
    does (input events, not a warp); the loop runs between the move, the press and the release. */
void ClickAt (juce::Point<int> screenPosition, RunLoop& loop);

/** Presses the first button at a point of the screen, moves the pointer `up` pixels upwards in
    small steps and releases it, holding Shift throughout when `shift` is set; real input
    events, with the loop running in between. */
void DragUpAt (juce::Point<int> screenPosition, int up, bool shift, RunLoop& loop);

/** Presses and releases a key (a key symbol), as a keyboard does; the loop runs in between. */
void PressKey (KeySym key, RunLoop& loop);
} // namespace sdk_host
