/*
 * A minimal VST3 host for tests. It takes the module factory's first audio effect class, connects
 * the component and its controller directly, plays noise blocks through the processor, and keeps
 * what the controller tells the host. It can also embed the editor in an X11 window whose run loop
 * the test pumps by calling Run. The host-side interface objects count no references: addRef and
 * release always return 1, so they live on the stack or statically and are never freed by the
 * plug-in. Instance keeps edits, reported outputs and restarts under notices_lock, so tests can
 * read them while the plug-in's threads add more. ClickAt, DragUpAt and PressKey fake X input and
 * pump the loop between steps, so the editor handles each event before the next one arrives.
 */
#include "SdkHost.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "XErrors.h"
#include "XPointer.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace sdk_host
{
using namespace Steinberg;

namespace
{
// Compares two interface IDs with the SDK's own helper rather than comparing the byte arrays
// directly.
bool Is (const TUID asked, const TUID iid)
{
    return FUnknownPrivate::iidEqual (asked, iid);
}

// Hands out the given pointer without an addRef, since none of this file's objects count
// references.
tresult Answer (void* self, void** object)
{
    *object = self;
    return kResultOk;
}

// Clears the out pointer, so a caller that only checks for null never reads a stale value.
tresult NoInterface (void** object)
{
    *object = nullptr;
    return kNoInterface;
}

/** What the plug-in learns of the host: a name, and no objects of its making. */
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        // The literal is 19 characters plus its terminator, so 40 bytes are copied, well within
        // the 128 units of String128.
        const char16_t text[] = u"zelth sdk test host";
        std::memcpy (name, text, sizeof (text));
        return kResultOk;
    }

    // Refuses every class, so a plug-in that asks the host to make objects for it always gets
    // null.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override { return NoInterface (object); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (Is (iid, FUnknown_iid) || Is (iid, Vst::IHostApplication_iid))
            return Answer (static_cast<Vst::IHostApplication*> (this), object);
        return NoInterface (object);
    }
    // Fixed counts: the one static object below lives as long as the process does.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// A single object is shared by every Instance and handed to both the component and the controller.
HostApplication host_application;

/** The parameter changes of a processing block, the host's or those that the plug-in reports,
    each parameter's points in a queue of its own. */
class ParameterChanges : public Vst::IParameterChanges
{
public:
    // Keeps the points in the order they were added; offsets are neither sorted nor checked.
    class Queue : public Vst::IParamValueQueue
    {
    public:
        explicit Queue (Vst::ParamID parameter) : id (parameter) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            // An index outside [0, count) is refused, and the out values are left untouched.
            if (index < 0 || index >= getPointCount())
                return kInvalidArgument;
            offset = points[static_cast<size_t> (index)].first;
            value = points[static_cast<size_t> (index)].second;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
        {
            // The new point's index is the count before it was added; for example, the third point
            // gets index 2.
            index = getPointCount();
            points.emplace_back (offset, value);
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (Is (iid, FUnknown_iid) || Is (iid, Vst::IParamValueQueue_iid))
                return Answer (static_cast<Vst::IParamValueQueue*> (this), object);
            return NoInterface (object);
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Returns null for an index outside the queues, as the interface allows.
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // Gives one queue per parameter: an id that is already present returns its existing queue
        // and index. For example, two automation changes for the same id end up as two points in
        // one queue.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
            {
                index = static_cast<int32> (i);
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back (std::make_unique<Queue> (id));
        return queues.back().get();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (Is (iid, FUnknown_iid) || Is (iid, Vst::IParameterChanges_iid))
            return Answer (static_cast<Vst::IParameterChanges*> (this), object);
        return NoInterface (object);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Kept as unique_ptr so the queue pointers handed to the plug-in stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Queue>> queues;
};

/** A stream over bytes in memory, as hosts hand plug-ins to save and load their states. */
class ByteStream : public IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream (std::vector<char> content) : bytes (std::move (content)) {}

    tresult PLUGIN_API read (void* buffer, int32 count, int32* done) override
    {
        // Reads at most count bytes and never past the end. For example, with 10 bytes and
        // position 8, a read of 5 gives 2. A negative count, or a position past the end, reads 0
        // bytes and still returns kResultOk.
        const auto n = std::clamp<int64> (static_cast<int64> (bytes.size()) - position, 0, std::max (count, 0));
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (n));
        position += n;
        if (done != nullptr)
            *done = static_cast<int32> (n);
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 count, int32* done) override
    {
        if (count < 0)
            return kInvalidArgument;
        // Writing past the end grows the buffer; any gap left by an earlier seek past the end is
        // filled with zeros by resize.
        if (bytes.size() < static_cast<size_t> (position + count))
            bytes.resize (static_cast<size_t> (position + count));
        std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (count));
        position += count;
        if (done != nullptr)
            *done = count;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // kIBSeekSet counts from 0 and kIBSeekCur from the position; any other mode counts from
        // the end. Only a negative result is refused, so the position may land past the end.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64> (bytes.size());
        if (base + offset < 0)
            return kInvalidArgument;
        position = base + offset;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result == nullptr)
            return kInvalidArgument;
        *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (Is (iid, FUnknown_iid) || Is (iid, IBStream_iid))
            return Answer (static_cast<IBStream*> (this), object);
        return NoInterface (object);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Public so SaveState can return what the component wrote.
    std::vector<char> bytes;

private:
    int64 position = 0;
};

// Returns the interface with the reference that queryInterface added, which the caller must
// release. Returns null for a null object or an unsupported interface, even if the object wrote
// something before failing.
template <typename Interface>
Interface* Query (FUnknown* object, const TUID iid)
{
    Interface* result = nullptr;
    if (object != nullptr && object->queryInterface (iid, reinterpret_cast<void**> (&result)) != kResultOk)
        result = nullptr;
    return result;
}
} // namespace

// ---------------------------------------------------------------------------------------------

tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // The same handler may be registered more than once, and each registration is polled for its
    // own descriptor.
    watches.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes every registration of the handler, whatever its descriptor.
    std::erase_if (watches, [handler] (const watch_t& w) { return w.handler == handler; });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused; such a timer would be due on every pass.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    // The first call is due one interval after registration.
    timers.push_back ({ handler, (int) milliseconds, juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    std::erase_if (timers, [handler] (const timer_t& t) { return t.handler == handler; });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** object)
{
    if (Is (iid, FUnknown_iid) || Is (iid, Linux::IRunLoop_iid))
        return Answer (static_cast<Linux::IRunLoop*> (this), object);
    return NoInterface (object);
}

void RunLoop::Run (int milliseconds, const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // Passes repeat until done returns true or the time is up; with an empty done the loop runs
    // for the full duration.
    while ((! done || ! done()) && juce::Time::getMillisecondCounter() < end)
    {
        std::vector<pollfd> descriptors;
        for (const auto& w : watches)
            descriptors.push_back ({ w.fd, POLLIN, 0 });
        // The 2 ms timeout also paces the loop when nothing is registered.
        poll (descriptors.data(), descriptors.size(), 2);

        // A handler may register or unregister handlers while it runs: call only those still there.
        const auto ready = watches;
        // Descriptors were built from watches before any handler ran, so descriptor i and the
        // snapshot's entry i are the same registration.
        for (size_t i = 0; i < descriptors.size(); ++i)
        {
            // Hang-ups and errors are passed on too, so a handler can notice that its descriptor
            // closed.
            if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const auto still = std::find_if (watches.begin(), watches.end(), [&] (const watch_t& w)
                                             { return w.handler == ready[i].handler && w.fd == ready[i].fd; });
            if (still != watches.end())
                still->handler->onFDIsSet (ready[i].fd);
        }

        const auto now = juce::Time::getMillisecondCounter();
        // Works from a snapshot because onTimer may register or remove timers; each timer is
        // looked up again before it is called.
        const auto due_timers = timers;
        for (const auto& t : due_timers)
        {
            auto still = std::find_if (timers.begin(), timers.end(), [&] (const timer_t& x) { return x.handler == t.handler; });
            if (still == timers.end() || now < still->due)
                continue;
            // Rescheduled from now, not from the old due time, so a late pass does not cause
            // catch-up bursts. For example, with interval 16 and due 100, a pass at 130 sets the
            // next due time to 146.
            still->due = now + (juce::uint32) still->interval;
            t.handler->onTimer();
        }
    }
}

// ---------------------------------------------------------------------------------------------

Instance::Instance (Vst3Module& module)
{
    // Each failed step returns early and leaves the remaining pointers null.
    auto* factory = module.factory;
    if (factory == nullptr)
        return;

    // The loop stops at the first audio effect class whose instance could be made.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
    }
    if (component == nullptr || component->initialize (&host_application) != kResultOk)
        return;

    TUID controller_id {};
    if (component->getControllerClassId (controller_id) != kResultOk
        || factory->createInstance (controller_id, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
        return;
    // A controller that fails to initialize is released and cleared, so the destructor never
    // terminates it.
    if (controller->initialize (&host_application) != kResultOk)
    {
        controller->release();
        controller = nullptr;
        return;
    }

    // Directly, as most hosts do: no proxies between the two.
    auto* component_point = Query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    auto* controller_point = Query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    // Each point is connected to the other, and connected is set only when both exist, so the
    // destructor disconnects only what was connected.
    if (component_point != nullptr && controller_point != nullptr)
    {
        component_point->connect (controller_point);
        controller_point->connect (component_point);
        connected = true;
    }
    // These release the references Query added.
    if (component_point != nullptr)
        component_point->release();
    if (controller_point != nullptr)
        controller_point->release();

    // From here the controller's performEdit and restartComponent calls reach this Instance.
    controller->setComponentHandler (this);
}

Instance::~Instance()
{
    // Teardown runs in reverse: disconnect first, then the controller, then the component.
    if (connected)
    {
        auto* component_point = Query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        auto* controller_point = Query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        component_point->disconnect (controller_point);
        controller_point->disconnect (component_point);
        component_point->release();
        controller_point->release();
    }
    if (controller != nullptr)
    {
        // The handler is cleared before terminate, so nothing reaches this object while the
        // controller shuts down.
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

Vst::ParamID Instance::ParameterId (const std::string& title) const
{
    // Searches linearly and compares titles after converting them from UTF-16. The first match
    // wins; kNoParamId means no match or no controller.
    for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;
        const auto name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
        if (name.toStdString() == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

namespace
{
bool Holds (const std::vector<edit_t>& list, Vst::ParamID id, double value)
{
    // Values must be exactly equal, so tests have to expect the exact double the plug-in sent.
    return std::any_of (list.begin(), list.end(), [&] (const edit_t& e) { return e.id == id && e.value == value; });
}
} // namespace

bool Instance::Edited (Vst::ParamID id, double value) const
{
    const std::scoped_lock lock (notices_lock);
    return Holds (edits, id, value);
}

bool Instance::AnyEdits() const
{
    const std::scoped_lock lock (notices_lock);
    return ! edits.empty();
}

// Returns a copy, taken under the lock, of every value the processor reported.
std::vector<edit_t> Instance::Reported() const
{
    const std::scoped_lock lock (notices_lock);
    return outputs;
}

void Instance::SetParameter (Vst::ParamID id, double value)
{
    // A standing JUCE plug-in takes the controller's value into its processor at once.
    controller->setParamNormalized (id, value);
}

// Saves the component's state only; a failure is recorded as a test failure and whatever was
// written is still returned.
std::vector<char> Instance::SaveState() const
{
    ByteStream stream;
    EXPECT_EQ (component->getState (&stream), kResultOk);
    return stream.bytes;
}

// Uses a separate stream for each reader, because reading moves a stream's position and the
// controller must start at byte 0 too.
bool Instance::RestoreState (const std::vector<char>& state)
{
    // The controller's answer says nothing a host acts on (JUCE's is "not implemented").
    ByteStream for_component (state), for_controller (state);
    const auto loaded = component->setState (&for_component) == kResultOk;
    controller->setComponentState (&for_controller);
    return loaded;
}

bool Instance::Told (Vst::ParamID id, double value) const
{
    // The value counts as told if it came as an edit, as a processor output, or through a
    // values-changed restart that left the controller holding it.
    if (Edited (id, value))
        return true;
    bool values_restarted = false;
    {
        const std::scoped_lock lock (notices_lock);
        if (Holds (outputs, id, value))
            return true;
        values_restarted = std::any_of (restarts.begin(), restarts.end(),
                                        [] (const restart_t& r) { return (r.flags & Vst::kParamValuesChanged) != 0; });
    }
    // Read outside the lock: the controller may call the handler meanwhile.
    return values_restarted && controller->getParamNormalized (id) == value;
}

// Clears all three lists, so later checks see only what arrives afterwards.
void Instance::ForgetNotices()
{
    const std::scoped_lock lock (notices_lock);
    edits.clear();
    outputs.clear();
    restarts.clear();
}

std::vector<restart_t> Instance::Restarts() const
{
    const std::scoped_lock lock (notices_lock);
    return restarts;
}

float Instance::Play (float peak, int blocks, const std::vector<edit_t>& automation)
{
    // Uses 256-frame blocks at 48 kHz, in stereo, with only bus 0 of each direction active.
    // Returns the largest absolute output sample over all blocks, or 0 when there is no processor.
    constexpr int frames = 256;
    auto* processor = Query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
    if (processor == nullptr)
        return 0.0f;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, frames, 48000.0 };
    processor->setupProcessing (setup);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->setActive (true);
    processor->setProcessing (true);

    std::vector<float> in[2], out[2];
    float* in_channels[2];
    float* out_channels[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize (frames);
        out[c].resize (frames);
        in_channels[c] = in[c].data();
        out_channels[c] = out[c].data();
    }
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = in_channels;
    output.channelBuffers32 = out_channels;
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    ParameterChanges automated, reported;
    // Every automation change sits at offset 0 of the first block.
    for (const auto& change : automation)
    {
        int32 index = 0;
        automated.addParameterData (change.id, index)->addPoint (0, change.value, index);
    }
    data.inputParameterChanges = &automated;
    data.outputParameterChanges = &reported;

    // A fixed seed makes the input noise the same on every run; samples fall in [-peak, peak).
    juce::Random random (7);
    float output_peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        for (auto& channel : in)
            for (auto& sample : channel)
                sample = peak * (2.0f * random.nextFloat() - 1.0f);
        // Cleared before each block, so only this block's reports are forwarded.
        reported.queues.clear();
        processor->process (data);
        // Cleared after the first block, so the automation is sent exactly once.
        automated.queues.clear();
        // What the plug-in reports goes to its controller, as the VST3 host's part is.
        for (const auto& queue : reported.queues)
            if (! queue->points.empty())
            {
                {
                    const std::scoped_lock lock (notices_lock);
                    // Only the last point of each queue is kept and forwarded.
                    outputs.push_back ({ queue->id, queue->points.back().second });
                }
                // Called outside the lock, since the controller may call back into the handler.
                controller->setParamNormalized (queue->id, queue->points.back().second);
            }
        for (const auto& channel : out)
            for (const float sample : channel)
                output_peak = std::max (output_peak, std::abs (sample));
    }

    // Processing stops before deactivation; the buffers above outlive these calls.
    processor->setProcessing (false);
    component->setActive (false);
    // Releases the reference that Query added.
    processor->release();
    return output_peak;
}

tresult PLUGIN_API Instance::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    // Locked because the plug-in may call this from a thread other than the test's.
    const std::scoped_lock lock (notices_lock);
    edits.push_back ({ id, value });
    return kResultOk;
}

tresult PLUGIN_API Instance::restartComponent (int32 flags)
{
    const std::scoped_lock lock (notices_lock);
    // The calling thread is kept so tests can check which thread asked for the restart.
    restarts.push_back ({ flags, std::this_thread::get_id() });
    return kResultOk;
}

tresult PLUGIN_API Instance::queryInterface (const TUID iid, void** object)
{
    if (Is (iid, FUnknown_iid) || Is (iid, Vst::IComponentHandler_iid))
        return Answer (static_cast<Vst::IComponentHandler*> (this), object);
    return NoInterface (object);
}

// ---------------------------------------------------------------------------------------------

View::View (Instance& instance, RunLoop& loop, XConnection& connection, juce::Point<int> at)
    : run_loop (loop), display (connection.display), area (at.x, at.y, 100, 100)
{
    // Without a display or a valid instance, no window is made and nothing is attached.
    if (display == nullptr || ! instance.Valid())
        return;
    // The host's own requests must all work for what the tests see of the view to count.
    x_errors::Trap trap (display);

    XSetWindowAttributes attributes {};
    // Override-redirect keeps the window manager from placing or reparenting the window, so it
    // stays exactly at the given root coordinates.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel (display, DefaultScreen (display));
    window = XCreateWindow (display, DefaultRootWindow (display), at.x, at.y, 100, 100, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised (display, window);
    // Syncing first means errors from these requests are caught by the trap and the window exists
    // before the plug-in uses it.
    XSync (display, False);

    view = instance.Controller()->createView (Vst::ViewType::kEditor);
    // Only the X11 embedding type is used; otherwise the view stays unattached.
    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return;
    // The frame is set before sizing and attaching, so the plug-in can already ask for resizes and
    // the run loop.
    view->setFrame (this);
    ViewRect size {};
    // The initial size goes through resizeView with a null view, so onSize is not called for it.
    if (view->getSize (&size) == kResultOk)
        resizeView (nullptr, &size);
    attached = view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    EXPECT_EQ (trap.Codes(), std::vector<int>()) << "X errors of the host's own window requests";
}

View::~View()
{
    // The plug-in's view is removed before its parent window is destroyed.
    Close();
    if (window != 0)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }
}

void View::Close()
{
    if (view == nullptr)
        return;
    // removed is called only when attached succeeded.
    if (attached)
        view->removed();
    attached = false;
    view->setFrame (nullptr);
    view->release();
    view = nullptr;
}

tresult PLUGIN_API View::resizeView (IPlugView* resized, ViewRect* newSize)
{
    // Empty or negative sizes are refused and the window is left as it is.
    if (newSize == nullptr || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return kInvalidArgument;
    // Only the size changes; the window keeps its position.
    area.setSize (newSize->getWidth(), newSize->getHeight());
    XResizeWindow (display, window, (unsigned int) area.getWidth(), (unsigned int) area.getHeight());
    XSync (display, False);
    // onSize is called only when the plug-in passed its view in.
    if (resized != nullptr)
        resized->onSize (newSize);
    return kResultTrue;
}

tresult PLUGIN_API View::queryInterface (const TUID iid, void** object)
{
    if (Is (iid, FUnknown_iid) || Is (iid, IPlugFrame_iid))
        return Answer (static_cast<IPlugFrame*> (this), object);
    // Every view gets the same run loop, as DAWs hand it out.
    if (Is (iid, Linux::IRunLoop_iid))
        return Answer (static_cast<Linux::IRunLoop*> (&run_loop), object);
    return NoInterface (object);
}

// ---------------------------------------------------------------------------------------------

HostKeyboard::HostKeyboard (XConnection& connection, Window hostWindow) : display (connection.display)
{
    // Without a display or host window, nothing is made and TakeKeyPresses returns nothing.
    if (display == nullptr || hostWindow == 0)
        return;
    XSetWindowAttributes attributes {};
    attributes.event_mask = KeyPressMask;
    // A 1×1 input-only child at (-1,-1), outside the parent's visible area, that listens only for
    // key presses.
    window = XCreateWindow (display, hostWindow, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask,
                            &attributes);
    XMapWindow (display, window);
    XSync (display, False);
    // With RevertToParent, focus falls back to the host window if this window goes away.
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
}

HostKeyboard::~HostKeyboard()
{
    if (window != 0)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }
}

Window HostKeyboard::Focused() const
{
    // Returns 0 when there is no display.
    Window focused = 0;
    int revert = 0;
    if (display != nullptr)
        XGetInputFocus (display, &focused, &revert);
    return focused;
}

std::vector<KeySym> HostKeyboard::TakeKeyPresses()
{
    std::vector<KeySym> keys;
    if (display == nullptr || window == 0)
        return keys;
    // Syncing first makes sure every event the server has sent is queued before it is drained.
    XSync (display, False);
    XEvent event;
    // Takes only this window's key presses and leaves other events queued; index 0 gives the
    // unshifted keysym.
    while (XCheckWindowEvent (display, window, KeyPressMask, &event))
        keys.push_back (XLookupKeysym (&event.xkey, 0));
    return keys;
}

// ---------------------------------------------------------------------------------------------

namespace
{
void FakeKey (KeySym key, bool pressed)
{
    // Opens a connection for each event and syncs before it closes, so the server has the event by
    // the time this returns.
    XConnection connection;
    if (connection.display == nullptr)
        return;
    XTestFakeKeyEvent (connection.display, XKeysymToKeycode (connection.display, key), pressed ? True : False, CurrentTime);
    XSync (connection.display, False);
}
} // namespace

void ClickAt (juce::Point<int> at, RunLoop& loop)
{
    // The loop is pumped after each step, so the editor handles the move before the press and the
    // press before the release.
    FakePointerMotion (at);
    loop.Run (100);
    FakeFirstButton (true);
    loop.Run (50);
    FakeFirstButton (false);
}

void DragUpAt (juce::Point<int> at, int up, bool shift, RunLoop& loop)
{
    FakePointerMotion (at);
    loop.Run (100);
    if (shift)
    {
        FakeKey (XK_Shift_L, true);
        loop.Run (50);
    }
    FakeFirstButton (true);
    loop.Run (50);
    // Moves up in steps of 4 pixels, landing exactly on up; for example, up = 10 passes 4, 8 and
    // 10. Shift is held for the whole drag.
    for (int moved = 0; moved < up;)
    {
        moved = std::min (up, moved + 4);
        FakePointerMotion (at.translated (0, -moved));
        loop.Run (20);
    }
    FakeFirstButton (false);
    loop.Run (50);
    if (shift)
        FakeKey (XK_Shift_L, false);
}

void PressKey (KeySym key, RunLoop& loop)
{
    // The loop is pumped between press and release so the editor sees the key held down.
    FakeKey (key, true);
    loop.Run (50);
    FakeKey (key, false);
}
} // namespace sdk_host
