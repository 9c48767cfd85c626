// A plug-in that is only an editor, to prove the X11 host on its own: the same
// window in the same places as the Flickwise editor would be, as an LV2 UI and
// as a Linux VST 2. A press on the left half sets control 0 from the row as a
// fader does (1 - (y - 73) / 185, clamped), moves while held follow, the
// release ends the gesture. It opens a Display of its own and pumps it when
// idled, as a real editor must.
#include "vst/AEffect.h"

#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

namespace {

// The size that OpensAt417By403InsideTheParent expects of every subject, this one included.
constexpr int kWidth = 417;
constexpr int kHeight = 403;

// What the window reports, free of any plug-in format: Lv2Probe turns it into touch and write
// calls, VstProbe into host callbacks.
struct Sink {
    virtual ~Sink() = default;
    virtual void begin(int index) = 0;
    virtual void set(int index, float value) = 0;
    virtual void end(int index) = 0;
};

// Owns its Display and its window, but only refers to the sink, which must outlive it. Nothing is
// read from the connection except in pump(), so the host has to idle the plug-in for input to have
// any effect.
class ProbeWindow {
public:
    ProbeWindow(Window parent, Sink& sink) : sink(sink), display(XOpenDisplay(nullptr))
    {
        // With no Display the window stays 0 and pump() does nothing.
        if (!display)
            return;
        XSetWindowAttributes a{};
        a.background_pixel = 0x336699;
        // Motion is selected with or without a button down, so pump() has to check held itself.
        a.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask;
        window = XCreateWindow(display, parent, 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &a);
        XMapWindow(display, window);
        // Window ids are shared by all clients, but requests wait in this connection's buffer. The
        // sync has the window created and mapped before the host, on its own connection, looks for
        // it.
        XSync(display, False);
    }
    ~ProbeWindow()
    {
        if (display) {
            if (window)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    Window get() const { return window; }

    void pump()
    {
        // XPending does not block, so an idle call returns once the queue is empty.
        while (display && XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            // 417 / 2 is 208, so columns 0 to 207 count as the left half.
            if (e.type == ButtonPress && e.xbutton.button == Button1 && e.xbutton.x < kWidth / 2) {
                held = true;
                // Begin goes first, so that the press's own value falls inside the gesture.
                sink.begin(0);
                follow(e.xbutton.y);
            } else if (e.type == MotionNotify && held) {
                follow(e.xmotion.y);
            } else if (e.type == ButtonRelease && e.xbutton.button == Button1 && held) {
                held = false;
                sink.end(0);
            }
        }
    }

private:
    void follow(int y)
    {
        // Row 110 gives 1 - 37 / 185 = 0.8. While the button is held, X keeps sending motion from
        // outside the window too: row 300 would give about -0.23 and is held at 0.
        float v = static_cast<float>(1.0 - (y - 73.0) / 185.0);
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        // Moves along one row, or further past either end, send nothing.
        if (v != last)
            sink.set(0, v);
        last = v;
    }

    Sink& sink;
    Display* display;
    Window window = 0;
    bool held = false;
    // Outside 0 to 1, so the first value always counts as a change.
    float last = -1.0f;
};

// --- LV2 UI ---

struct Lv2Probe : Sink {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    // Stays null when the host offers no touch feature; begin and end then send nothing.
    const LV2UI_Touch* touch = nullptr;
    ProbeWindow* window = nullptr;

    void begin(int index) override
    {
        if (touch)
            touch->touch(touch->handle, static_cast<uint32_t>(index), true);
    }
    void set(int index, float value) override
    {
        // Protocol 0 means a plain float for a control port.
        write(controller, static_cast<uint32_t>(index), sizeof value, 0, &value);
    }
    void end(int index) override
    {
        if (touch)
            touch->touch(touch->handle, static_cast<uint32_t>(index), false);
    }
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    Window parent = 0;
    auto* probe = new Lv2Probe;
    // The feature list ends with a null pointer, and may itself be null.
    for (int i = 0; features && features[i]; ++i) {
        // The data pointer is the window's id itself, not the address of one.
        if (!std::strcmp(features[i]->URI, LV2_UI__parent))
            parent = static_cast<Window>(reinterpret_cast<uintptr_t>(features[i]->data));
        if (!std::strcmp(features[i]->URI, LV2_UI__touch))
            probe->touch = static_cast<const LV2UI_Touch*>(features[i]->data);
    }
    probe->write = write;
    probe->controller = controller;
    probe->window = new ProbeWindow(parent, *probe);
    *widget = reinterpret_cast<LV2UI_Widget>(probe->window->get());
    return probe;
}

void cleanup(LV2UI_Handle handle)
{
    auto* probe = static_cast<Lv2Probe*>(handle);
    // The window goes first: it refers to the probe as its sink.
    delete probe->window;
    delete probe;
}

void portEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}

int idle(LV2UI_Handle handle)
{
    static_cast<Lv2Probe*>(handle)->window->pump();
    // Any other result would tell the host that the UI has been closed.
    return 0;
}

const void* extensionData(const char* uri)
{
    // Static, because the host keeps using the pointer after this call.
    static const LV2UI_Idle_Interface idler{idle};
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idler : nullptr;
}

const LV2UI_Descriptor kUi{"urn:flickwise:probe#ui", instantiate, cleanup, portEvent, extensionData};

// --- VST 2 ---

struct VstProbe : Sink {
    // Part of the probe itself: the host gets its address, and object leads back to the probe.
    // Deleting the probe ends both.
    AEffect effect{};
    audioMasterCallback host = nullptr;
    ProbeWindow* window = nullptr;
    float values[3] = {0.0f, 0.5f, 0.0f};
    // The order is top, left, bottom, right, so the height comes before the width.
    ERect rect{0, 0, kHeight, kWidth};

    void begin(int index) override { host(&effect, audioMasterBeginEdit, index, 0, nullptr, 0.0f); }
    void set(int index, float value) override
    {
        // Stored before the host is told, so a host that calls getParameter from its callback
        // reads the new value.
        values[index] = value;
        host(&effect, audioMasterAutomate, index, 0, nullptr, value);
    }
    void end(int index) override { host(&effect, audioMasterEndEdit, index, 0, nullptr, 0.0f); }
};

VstProbe* probeOf(AEffect* e) { return static_cast<VstProbe*>(e->object); }

VstIntPtr dispatcher(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    VstProbe* probe = probeOf(e);
    switch (opcode) {
    // Hands out the address of the probe's own rect, valid until effClose and available before the
    // editor is open.
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &probe->rect;
        return 1;
    case effEditOpen:
        // A second open without a close replaces the old window instead of leaking it.
        delete probe->window;
        probe->window = new ProbeWindow(static_cast<Window>(reinterpret_cast<uintptr_t>(ptr)), *probe);
        return 1;
    case effEditIdle:
        if (probe->window)
            probe->window->pump();
        return 0;
    case effEditClose:
        delete probe->window;
        probe->window = nullptr;
        return 0;
    // Frees the AEffect as well, so the host must not touch it after this call.
    case effClose:
        delete probe->window;
        delete probe;
        return 0;
    default:
        return 0;
    }
}

// Only stores the value. Calling the host back from here would echo its own change as an edit.
void setParameter(AEffect* e, VstInt32 index, float value)
{
    if (index >= 0 && index < 3)
        probeOf(e)->values[index] = value;
}

float getParameter(AEffect* e, VstInt32 index) { return index >= 0 && index < 3 ? probeOf(e)->values[index] : 0.0f; }

} // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // The null after index 0 ends the host's search through the descriptors.
    return index == 0 ? &kUi : nullptr;
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* probe = new (std::nothrow) VstProbe;
    if (!probe)
        return nullptr;
    probe->host = host;
    AEffect& e = probe->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numParams = 3;
    e.flags = effFlagsHasEditor;
    e.object = probe;
    return &e;
}
