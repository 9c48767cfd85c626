// The editor as hosts see it on Linux: the LV2 UI library and the VST 2 shared
// object loaded with dlopen, opened in a host window, driven by real input
// through XTest, and every value written back checked against literals.
#include "XSession.h"

#include "vst/AEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <lv2/ui/ui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Has to match the URI the UI belongs to; instantiate() refuses any other, as the first test
// shows.
constexpr const char* kStereoUri = "http://www.grimbolt.example/plugins/flickwise/stereo";
// Written out here instead of being asked of the plug-in, so that a changed size fails the tests.
constexpr int kWidth = 417, kHeight = 403;
// Editor pixels of the leap fader: x 67 to 112, y 66 to 255; value = 1 - (y - 73) / 185.
constexpr int kLeapX = 90;
constexpr int kPolarizeX = 208;
// The implode control is a button and needs a fixed y as well; for the faders the y picks the
// value, so each test chooses its own.
constexpr int kImplodeX = 325, kImplodeY = 150;

// One entry in the order it came; touches carry a value of 0.
struct Event {
    char kind; // 'w' a value written, 't' touch on, 'u' touch off
    uint32_t port;
    float value;
};

// Plays the LV2 host. The callbacks are static because the interface is plain C, and they find
// their object through the pointer handed over with them. Writes and touches share one log, so
// their order can be checked.
struct Lv2Host {
    std::vector<Event> log;
    int resizedWidth = 0, resizedHeight = 0;

    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto* host = static_cast<Lv2Host*>(controller);
        // Format 0 is LV2's plain float value. Anything else is dropped without an entry, so a
        // test waiting for it times out.
        if (format == 0 && size == sizeof(float))
            host->log.push_back({'w', port, *static_cast<const float*>(buffer)});
    }
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<Lv2Host*>(handle)->log.push_back({grabbed ? 't' : 'u', port, 0.0f});
    }
    // Keeps the requested size for the size test and returns 0, which means success.
    static int resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto* host = static_cast<Lv2Host*>(handle);
        host->resizedWidth = width;
        host->resizedHeight = height;
        return 0;
    }
};

// Owns one dlopen handle. A failed load leaves it null and symbol() passes the null on, so a test
// needs to check the symbol alone. Objects made by the library have to be gone before this is
// destroyed.
class Library {
public:
    explicit Library(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    void* symbol(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }
    void* handle;
};

// Loads the UI library and stands in for the host around it. The order of the members matters:
// touch and resize store the address of host, and destruction in reverse unloads the library
// before the X session ends.
class Lv2UiTest : public ::testing::Test {
protected:
    XSession x;
    Library library{std::string(FW_LV2_DIST_DIR) + "/flickwise_stereo.lv2/flickwise_ui.so"};
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    Lv2Host host;
    LV2UI_Touch touch{&host, Lv2Host::touch};
    LV2UI_Resize resize{&host, Lv2Host::resize};
    LV2UI_Handle ui = nullptr;
    Window widget = 0;

    void SetUp() override
    {
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(library.symbol("lv2ui_descriptor"));
        // Covers a failed load as well as a missing symbol; dlerror() holds the message for
        // either.
        ASSERT_NE(entry, nullptr) << dlerror();
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        // Hosts count upwards until they get null, so this says that the library offers a single
        // UI.
        EXPECT_EQ(entry(1), nullptr);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
    }
    void TearDown() override
    {
        // Null when a test made no UI or has already cleaned it up.
        if (ui)
            descriptor->cleanup(ui);
    }
    // Builds the UI in the parent window with touch and resize support, sends the first values and
    // lets it paint. Tests may rely on the faders starting at 0 and 0.5 and the button at 0.
    void open()
    {
        // The window id itself travels as the pointer value; it is not an address. The feature
        // list below ends with a null.
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(x.parent())};
        const LV2_Feature touchFeature{LV2_UI__touch, &touch};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        const LV2_Feature* features[] = {&parentFeature, &touchFeature, &resizeFeature, nullptr};
        LV2UI_Widget made = nullptr;
        // The bundle path is a dummy, so the UI has to manage without files from it.
        ui = descriptor->instantiate(descriptor, kStereoUri, "/nowhere/", Lv2Host::write, &host, &made, features);
        ASSERT_NE(ui, nullptr);
        // The widget comes back the same way, an X window id in a pointer.
        widget = static_cast<Window>(reinterpret_cast<uintptr_t>(made));
        // The host sends every control's value after instantiation.
        const float values[] = {0.0f, 0.5f, 0.0f};
        for (uint32_t port = 0; port < 3; ++port)
            descriptor->port_event(ui, port, sizeof(float), 0, &values[port]);
        settle();
    }
    // In LV2 a result other than 0 means that the UI was closed, so each turn also checks that it
    // is still open.
    void idle() { EXPECT_EQ(idleInterface->idle(ui), 0); }
    // Until the first paint and the redraw after it are through.
    void settle()
    {
        // There is no condition to wait for, hence a fixed number of turns. XSync waits for the
        // server, so that events caused in one turn can be picked up in a later one.
        for (int i = 0; i < 50; ++i) {
            idle();
            XSync(x.display(), False);
        }
    }
    // The pointer moves first because a synthetic button press takes effect wherever the pointer
    // stands.
    void clickAt(int px, int py, unsigned int button = Button1)
    {
        x.moveTo(px, py);
        x.press(button);
        x.release(button);
    }
    // Keeps the UI running while it waits, as the UI works in its idle calls. It accepts more
    // entries than asked for, so tests that allow no extra ones check the exact size afterwards.
    bool waitForLog(size_t entries)
    {
        return XSession::waitFor([&] { idle(); }, [&] { return host.log.size() >= entries; });
    }
};

TEST_F(Lv2UiTest, WithoutAParentThereIsNoUi)
{
    const LV2_Feature* none[] = {nullptr};
    LV2UI_Widget made = nullptr;
    EXPECT_EQ(descriptor->instantiate(descriptor, kStereoUri, "/", Lv2Host::write, &host, &made, none), nullptr);
    // An id that is no window: no UI, and no X error that would end the host.
    const LV2_Feature stray{LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{0x7ffffff0})};
    const LV2_Feature* strayParent[] = {&stray, nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, kStereoUri, "/", Lv2Host::write, &host, &made, strayParent), nullptr);
    // With a valid parent this time, the foreign plug-in URI is the one remaining reason to
    // refuse.
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(x.parent())};
    const LV2_Feature* otherPlugin[] = {&parentFeature, nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:another", "/", Lv2Host::write, &host, &made, otherPlugin),
              nullptr);
    EXPECT_STREQ(descriptor->URI, "http://www.grimbolt.example/plugins/flickwise/stereo#ui");
}

TEST_F(Lv2UiTest, TheWidgetIsAChildOfTheParentAtTheEditorsFixedSize)
{
    open();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.display(), widget, &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    // Viewable means that the window and its ancestors are all mapped, not merely that it exists.
    EXPECT_EQ(attributes.map_state, IsViewable);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x.display(), widget, &root, &parent, &children, &count);
    XFree(children);
    EXPECT_EQ(parent, x.parent());
    XSizeHints hints{};
    long supplied = 0;
    // The size hints tell the fixed size to whoever manages the window; the resize callback below
    // tells it to the host.
    ASSERT_TRUE(XGetWMNormalHints(x.display(), widget, &hints, &supplied));
    EXPECT_EQ(hints.min_width, kWidth);
    EXPECT_EQ(hints.max_height, kHeight);
    EXPECT_EQ(host.resizedWidth, kWidth);
    EXPECT_EQ(host.resizedHeight, kHeight);
}

// A host value reaches the screen on the next idle; an idle with nothing changed draws nothing.
TEST_F(Lv2UiTest, PortEventsRedrawOnIdleAndAnIdleWithNothingChangedDrawsNothing)
{
    open();
    // At value 0 the leap fader shows its light grey track at y 200.
    EXPECT_EQ(x.pixel(widget, kLeapX, 200), 0xdedede);
    // Covers the editor with a colour it does not use, so any later drawing shows up as a changed
    // pixel.
    x.fill(widget, 0, 0, kWidth, kHeight, 0x123456);
    for (int i = 0; i < 5; ++i)
        idle();
    EXPECT_EQ(x.pixel(widget, kLeapX, 200), 0x123456u);
    EXPECT_EQ(x.pixel(widget, 5, 5), 0x123456u);
    const float full = 1.0f;
    descriptor->port_event(ui, 0, sizeof full, 0, &full);
    // The size of 3 bytes is the one thing wrong with this event.
    descriptor->port_event(ui, 0, 3, 0, &full); // not a float: ignored
    idle();
    EXPECT_NE(x.pixel(widget, kLeapX, 200), 0x123456u) << "the fader drew its new value";
    EXPECT_NE(x.pixel(widget, kLeapX, 200), 0xdedede) << "a full fader is filled, not empty";
    // The corner still has the fill colour, so the new fader value did not cause a full repaint.
    EXPECT_EQ(x.pixel(widget, 5, 5), 0x123456u) << "only the changed views draw";
    EXPECT_TRUE(host.log.empty()) << "values from the host are not written back";
}

TEST_F(Lv2UiTest, AClickJumpsTheFaderWithItsGestureAndADragFollowsThePointer)
{
    open();
    // The press must bring two entries, touch and value. Waiting after each step keeps the move
    // from reaching the UI together with the press.
    x.moveTo(kLeapX, 110);
    x.press(Button1);
    ASSERT_TRUE(waitForLog(2));
    // The bottom of the travel: 1 - (258 - 73) / 185 is exactly 0, which is why the value can be
    // compared without a tolerance.
    x.moveTo(kLeapX, 258);
    ASSERT_TRUE(waitForLog(3));
    x.release(Button1);
    ASSERT_TRUE(waitForLog(4));
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[0].kind, 't');
    EXPECT_EQ(host.log[0].port, 0u);
    EXPECT_EQ(host.log[1].kind, 'w');
    EXPECT_FLOAT_EQ(host.log[1].value, 0.8f); // 1 - (110 - 73) / 185
    EXPECT_EQ(host.log[2].kind, 'w');
    EXPECT_EQ(host.log[2].value, 0.0f);
    EXPECT_EQ(host.log[3].kind, 'u');
    EXPECT_EQ(host.log[3].port, 0u);
}

TEST_F(Lv2UiTest, ShiftDragsTenTimesFinerAndControlClickResets)
{
    open();
    x.holdKey(XK_Shift_L, true);
    x.moveTo(kPolarizeX, 73); // value 1 at the pointer; from 0.5 a tenth of the way
    x.press(Button1);
    ASSERT_TRUE(waitForLog(2));
    // The button goes up while Shift is still down, so no part of the drag runs at normal speed.
    x.release(Button1);
    x.holdKey(XK_Shift_L, false);
    ASSERT_TRUE(waitForLog(3));
    ASSERT_EQ(host.log[1].kind, 'w');
    EXPECT_EQ(host.log[1].port, 1u);
    // The fader starts at 0.5 and the pointer stands at 1, so a tenth of the gap of 0.5 is added:
    // 0.5 + 0.05 = 0.55.
    EXPECT_NEAR(host.log[1].value, 0.55f, 1e-6);
    host.log.clear();
    x.holdKey(XK_Control_L, true);
    clickAt(kPolarizeX, 200);
    x.holdKey(XK_Control_L, false);
    ASSERT_TRUE(waitForLog(1));
    // Gives a stray touch entry time to turn up before the count is taken.
    settle();
    ASSERT_EQ(host.log.size(), 1u) << "a reset is no gesture";
    EXPECT_EQ(host.log[0].kind, 'w');
    // The default. The fader stood at 0.55 after the drag, so the reset really changes it.
    EXPECT_EQ(host.log[0].value, 0.5f);
}

TEST_F(Lv2UiTest, TheWheelStepsTheFaderAndTheImplodeButtonSwitches)
{
    open();
    x.moveTo(kLeapX, 150);
    // X reports a wheel step up as a click of button 4. From 0 one step leads to 0.1, written
    // without a touch before it.
    x.press(Button4);
    x.release(Button4);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(host.log[0].kind, 'w');
    EXPECT_NEAR(host.log[0].value, 0.1f, 1e-6);
    host.log.clear();
    clickAt(kImplodeX, kImplodeY);
    // One click gives the whole gesture: touch on, one value, touch off.
    ASSERT_TRUE(waitForLog(3));
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[0].kind, 't');
    EXPECT_EQ(host.log[0].port, 2u);
    EXPECT_EQ(host.log[1].kind, 'w');
    EXPECT_FLOAT_EQ(host.log[1].value, 1.0001f);
    EXPECT_EQ(host.log[2].kind, 'u');
}

// The cursor the server shows at this moment, as its pixels.
std::vector<unsigned long> cursorNow(Display* display)
{
    XSync(display, False);
    // Cursors are compared by their pixels, which needs no knowledge of their names. The pixels
    // are copied because the image is freed before returning.
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    std::vector<unsigned long> pixels(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return pixels;
}

TEST_F(Lv2UiTest, TheLinkShowsTheHandAndOpensItsPageWithXdgOpenWithoutAShell)
{
    // A stand-in xdg-open first on the PATH writes down its arguments.
    char folder[] = "/tmp/fw-x11-XXXXXX";
    // mkdtemp writes the final name into the array, so the folder cannot be a string literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string opener = std::string(folder) + "/xdg-open", record = std::string(folder) + "/opened";
    // Each argument gets a line of its own, so an extra one would show. The script writes to a
    // .part file and renames it, so the wait below cannot see a half-written record.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record << ".part\nmv "
                          << record << ".part " << record << "\n";
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const std::string path = std::string(folder) + ":" + std::getenv("PATH");
    // Has to happen before the click, since a started program inherits the path of that moment.
    setenv("PATH", path.c_str(), 1);
    open();
    x.moveTo(200, 200);
    ASSERT_TRUE(XSession::waitFor([&] { idle(); }, [] { return true; }));
    // The pointer rests away from the link here; this cursor is the one the later checks compare
    // with.
    const std::vector<unsigned long> arrow = cursorNow(x.display());
    x.moveTo(200, 340);
    bool hand = XSession::waitFor([&] { idle(); }, [&] { return cursorNow(x.display()) != arrow; });
    EXPECT_TRUE(hand) << "the link shows another cursor than the rest";
    clickAt(200, 340);
    bool opened = XSession::waitFor([&] { idle(); }, [&] { return std::ifstream(record).good(); });
    ASSERT_TRUE(opened) << "xdg-open was not started";
    std::stringstream text;
    text << std::ifstream(record).rdbuf();
    EXPECT_EQ(text.str(), "http://www.grimbolt.example/\n");
    EXPECT_TRUE(host.log.empty()) << "the link changes no parameter";
    x.moveTo(200, 200);
    EXPECT_TRUE(XSession::waitFor([&] { idle(); }, [&] { return cursorNow(x.display()) == arrow; }));
    // The files go first because rmdir removes only an empty folder.
    std::remove(record.c_str());
    std::remove(opener.c_str());
    rmdir(folder);
}

TEST_F(Lv2UiTest, CleanupTakesTheWindowAway)
{
    open();
    descriptor->cleanup(ui);
    // Keeps TearDown from cleaning up a second time.
    ui = nullptr;
    XSync(x.display(), False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x.display(), x.parent(), &root, &parent, &children, &count);
    XFree(children);
    // The parent has no other children, so a count of 0 means that the editor's window is gone.
    EXPECT_EQ(count, 0u);
}

#ifdef FW_HAVE_LXVST

// Global because the VST callback gets no pointer of the host's own. The threaded test joins its
// thread before it ends, so the tests do not use the list at the same time.
std::vector<std::pair<VstInt32, VstInt32>> gHostCalls;

// Notes gestures by parameter index and automation by its value in thousandths, 0.8 as 800, so
// that whole numbers can be compared. Other requests get 0.
VstIntPtr VSTCALLBACK vstHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        gHostCalls.push_back(
            {opcode, opcode == audioMasterAutomate ? static_cast<VstInt32>(std::lround(opt * 1000)) : index});
    return 0;
}

// Declared early so that both tests can run the same steps, one on the main thread and one on its
// own.
void openClickAndClose();

TEST(Vst2EditorTest, TheLinuxPluginOpensItsEditorInAnX11WindowAndReportsEdits) { openClickAndClose(); }

// Ardour runs the editor on a thread of its own, with a Display of its own.
TEST(Vst2EditorTest, TheEditorRunsOnAThreadOfTheHostsOwn)
{
    // The X session, the library and the effect are locals of the function, so all of them are
    // made and destroyed on this thread.
    std::thread editorThread(openClickAndClose);
    editorThread.join();
}

// Goes through the life of an editor: ask the size, open, click, close, then close the effect. The
// library is declared before the effect is made and unloads on return, after effClose.
void openClickAndClose()
{
    XSession x;
    Library library(std::string(FW_VST_DIST_DIR) + "/flickwise_stereo.so");
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(library.symbol("VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(vstHost);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    auto dispatch = [&](VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    ERect* rect = nullptr;
    // Asked before the editor is open, as a host needs the size to make its window; the answer
    // must stay the same once it is open.
    ASSERT_EQ(dispatch(effEditGetRect, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    EXPECT_EQ(rect->bottom - rect->top, kHeight);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(x.parent())), 1);
    ASSERT_EQ(dispatch(effEditGetRect, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    // Lets the first paint finish, after which the list is emptied so that it holds the click
    // alone.
    for (int i = 0; i < 50; ++i)
        dispatch(effEditIdle);
    gHostCalls.clear();
    x.moveTo(kLeapX, 110);
    x.press(Button1);
    x.release(Button1);
    ASSERT_TRUE(XSession::waitFor([&] { dispatch(effEditIdle); }, [&] { return gHostCalls.size() >= 3; }));
    ASSERT_EQ(gHostCalls.size(), 3u);
    EXPECT_EQ(gHostCalls[0], std::make_pair(VstInt32{audioMasterBeginEdit}, VstInt32{0}));
    EXPECT_EQ(gHostCalls[1], std::make_pair(VstInt32{audioMasterAutomate}, VstInt32{800}));
    EXPECT_EQ(gHostCalls[2], std::make_pair(VstInt32{audioMasterEndEdit}, VstInt32{0}));
    // The plug-in must hold the new value itself, not just have reported it.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.8f);
    // Closing the editor takes its window away but leaves the effect alive, which is why effClose
    // still follows.
    dispatch(effEditClose);
    XSync(x.display(), False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x.display(), x.parent(), &root, &parent, &children, &count);
    XFree(children);
    EXPECT_EQ(count, 0u) << "the editor's window went with effEditClose";
    dispatch(effClose);
}

#endif

} // namespace
