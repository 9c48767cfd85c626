// flickhost editor PLUGIN.dll --screenshot FILE.png [--param I=V]... [--click X,Y[,ctrl|shift|right]]...
//                  [--drag X0,Y0:X1,Y1]...
// Opens the plug-in's editor in a host window, idles it as a host does, plays the
// clicks and drags as real mouse input (SendInput) in the order given, saves a
// PNG of the editor window and prints the host callbacks that the editor caused.
// Needs a display (Xvfb under Wine) on which nothing else moves the mouse.
#include "Arguments.h"
#include "Commands.h"
#include "tools/flickhost/host/CallLog.h"
#include "tools/flickhost/host/HostCallback.h"
#include "tools/flickhost/host/PluginInstance.h"
#include "tools/flickhost/io/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Debian's libstb-dev. The cross compiler does not search /usr/include, and only
// this header of it is wanted.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

constexpr const char* kCommand = "editor";
constexpr char kHostClass[] = "FlickhostEditorHost";
constexpr int kHostX = 100;
constexpr int kHostY = 100;
// Long enough for the first paint and a few idles, as a host gives them.
constexpr DWORD kSettleMs = 300;
constexpr DWORD kIdleEveryMs = 15;
constexpr int kDragSteps = 12;
constexpr DWORD kStepMs = 25;

struct Action {
    enum class Kind { click, drag } kind = Kind::click;
    POINT from{};
    POINT to{};
    int modifier = 0; // VK_CONTROL or VK_SHIFT, after the last move
    bool right = false;
};

struct Request {
    std::string plugin, screenshot;
    std::vector<std::pair<long long, float>> parameters;
    std::vector<Action> actions;
};

// ---------------------------------------------------------------- arguments

bool parsePoint(const std::string& text, POINT& out)
{
    const size_t comma = text.find(',');
    long long x = 0, y = 0;
    if (comma == std::string::npos || !Arguments::parseInteger(text.substr(0, comma), 0, 32767, x) ||
        !Arguments::parseInteger(text.substr(comma + 1), 0, 32767, y))
        return false;
    out = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

bool parseClick(const std::string& text, Action& action)
{
    action.kind = Action::Kind::click;
    std::string point = text;
    const size_t second = text.find(',', text.find(',') + 1);
    if (second != std::string::npos) {
        const std::string how = text.substr(second + 1);
        point = text.substr(0, second);
        if (how == "ctrl")
            action.modifier = VK_CONTROL;
        else if (how == "shift")
            action.modifier = VK_SHIFT;
        else if (how == "right")
            action.right = true;
        else
            return false;
    }
    if (!parsePoint(point, action.from))
        return false;
    action.to = action.from;
    return true;
}

bool parseDrag(const std::string& text, Action& action)
{
    action.kind = Action::Kind::drag;
    const size_t colon = text.find(':');
    return colon != std::string::npos && parsePoint(text.substr(0, colon), action.from) &&
           parsePoint(text.substr(colon + 1), action.to);
}

bool parseParameter(const std::string& text, std::pair<long long, float>& parameter)
{
    const size_t equals = text.find('=');
    return equals != std::string::npos &&
           Arguments::parseInteger(text.substr(0, equals), 0, 0x7FFFFFFF, parameter.first) &&
           Arguments::parseFloat(text.substr(equals + 1), parameter.second) && parameter.second >= 0.0f &&
           parameter.second <= 1.0f;
}

bool parseRequest(const CommandArgs& args, Request& request, std::string& error)
{
    const Arguments parsed(args, {"--screenshot", "--param", "--click", "--drag"}, {});
    if (!parsed.ok()) {
        error = parsed.error();
        return false;
    }
    if (parsed.positionals().size() != 1) {
        error = "editor takes one PLUGIN.dll";
        return false;
    }
    request.plugin = parsed.positionals()[0];
    request.screenshot = parsed.value("--screenshot", "");
    if (request.screenshot.empty()) {
        error = "--screenshot FILE.png is required";
        return false;
    }
    for (const std::string& text : parsed.values("--param")) {
        std::pair<long long, float> parameter;
        if (!parseParameter(text, parameter)) {
            error = "--param takes INDEX=VALUE with a value from 0 to 1; got '" + text + "'";
            return false;
        }
        request.parameters.push_back(parameter);
    }
    // Clicks and drags run in the order given, so they are read from the raw list.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        Action action;
        if (args[i] == "--click" && !parseClick(args[i + 1], action)) {
            error = "--click takes X,Y or X,Y,ctrl|shift|right; got '" + args[i + 1] + "'";
            return false;
        }
        if (args[i] == "--drag" && !parseDrag(args[i + 1], action)) {
            error = "--drag takes X0,Y0:X1,Y1; got '" + args[i + 1] + "'";
            return false;
        }
        if (args[i] == "--click" || args[i] == "--drag")
            request.actions.push_back(action);
    }
    return true;
}

// ---------------------------------------------------------------- host window

HWND makeHostWindow(int width, int height)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kHostClass;
    RegisterClassA(&wc);
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kHostClass, "flickhost editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  kHostX, kHostY, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window)
        UpdateWindow(window);
    return window;
}

void pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Messages and effEditIdle, as a host's GUI thread gives them, for a while or
// until done is set.
void runHost(const PluginInstance& plugin, DWORD milliseconds, const std::atomic<bool>* done = nullptr)
{
    const DWORD start = GetTickCount();
    while (done ? !done->load() : GetTickCount() - start < milliseconds) {
        pump();
        plugin.dispatch(effEditIdle);
        Sleep(done ? 2 : kIdleEveryMs);
    }
    pump();
}

// ---------------------------------------------------------------- real input

void sendInput(INPUT& input) { SendInput(1, &input, sizeof input); }

void moveTo(POINT screen)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // 0..65535 over the screen; rounding up lands exactly on the pixel.
    input.mi.dx = static_cast<LONG>((screen.x * 65536LL + GetSystemMetrics(SM_CXSCREEN) - 1) /
                                    GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((screen.y * 65536LL + GetSystemMetrics(SM_CYSCREEN) - 1) /
                                    GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    sendInput(input);
}

void button(bool right, bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                             : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    sendInput(input);
}

void key(int virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    sendInput(input);
}

// Wine resets modifiers on the first key event after a window maps and on every
// move: focus the window, settle, and press once more if it was dropped.
bool pressModifier(HWND host, int virtualKey)
{
    SetForegroundWindow(host);
    SetFocus(host);
    for (int attempt = 0; attempt < 3; ++attempt) {
        pump();
        Sleep(100);
        pump();
        key(virtualKey, true);
        pump();
        if (GetAsyncKeyState(virtualKey) & 0x8000)
            return true;
        key(virtualKey, false);
    }
    return false;
}

POINT toScreen(HWND editor, POINT client)
{
    ClientToScreen(editor, &client);
    return client;
}

// The press on this thread, where the editor's tracking loop then runs inside
// the button-down message; the moves and the release from a second thread.
bool perform(const PluginInstance& plugin, HWND host, HWND editor, const Action& action, std::string& error)
{
    moveTo(toScreen(editor, action.from));
    runHost(plugin, 30);
    if (action.modifier && !pressModifier(host, action.modifier)) {
        error = "the display dropped the modifier key";
        return false;
    }
    std::atomic<bool> done{false};
    button(action.right, true);
    std::thread mover([&] {
        Sleep(60);
        if (action.kind == Action::Kind::drag)
            for (int step = 1; step <= kDragSteps; ++step) {
                const POINT p{action.from.x + (action.to.x - action.from.x) * step / kDragSteps,
                              action.from.y + (action.to.y - action.from.y) * step / kDragSteps};
                moveTo(toScreen(editor, p));
                Sleep(kStepMs);
            }
        Sleep(60);
        button(action.right, false);
        done = true;
    });
    runHost(plugin, 0, &done);
    mover.join();
    if (action.modifier)
        key(action.modifier, false);
    runHost(plugin, 60);
    return true;
}

// ---------------------------------------------------------------- screenshot

void appendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool saveScreenshot(HWND window, int width, int height, const std::string& path, std::string& error)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC source = GetDC(window);
    HDC copy = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = dib ? SelectObject(copy, dib) : nullptr;
    const bool copied = dib && copy && BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<unsigned char> rgb;
    if (copied) {
        const auto* pixels = static_cast<const uint32_t*>(bits);
        rgb.reserve(static_cast<size_t>(width) * height * 3);
        for (int i = 0; i < width * height; ++i) {
            rgb.push_back(static_cast<unsigned char>(pixels[i] >> 16));
            rgb.push_back(static_cast<unsigned char>(pixels[i] >> 8));
            rgb.push_back(static_cast<unsigned char>(pixels[i]));
        }
    }
    if (previous)
        SelectObject(copy, previous);
    if (dib)
        DeleteObject(dib);
    if (copy)
        DeleteDC(copy);
    ReleaseDC(window, source);
    if (!copied) {
        error = "could not read the editor window's pixels";
        return false;
    }
    std::string png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 3, rgb.data(), width * 3)) {
        error = "could not encode the PNG";
        return false;
    }
    return AtomicFile::write(path, png.data(), png.size(), error);
}

// ---------------------------------------------------------------- the run

bool editorSize(const PluginInstance& plugin, int& width, int& height)
{
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

void printCalls(const CallLog& log)
{
    long idles = 0;
    for (const std::string& line : log.lines()) {
        if (line == "idle")
            ++idles;
        else
            std::printf("%s\n", line.c_str());
    }
    std::printf("idle calls: %ld\n", idles);
}

int runWithEditor(const Request& request, PluginInstance& plugin, CallLog& log)
{
    std::string error;
    int width = 0, height = 0;
    if (!editorSize(plugin, width, height))
        return reportError(request.plugin + ": the editor gives no size");
    HWND host = makeHostWindow(width, height);
    if (!host)
        return reportError("no host window (is there a display?), error " + std::to_string(GetLastError()));
    if (!plugin.dispatch(effEditOpen, 0, 0, host)) {
        DestroyWindow(host);
        return reportError(request.plugin + ": effEditOpen failed");
    }
    editorSize(plugin, width, height); // some editors know their size only once open
    HWND editor = FindWindowExA(host, nullptr, nullptr, nullptr);
    HWND shown = editor ? editor : host;
    runHost(plugin, kSettleMs);
    bool ok = true;
    for (const Action& action : request.actions)
        if (!(ok = perform(plugin, host, shown, action, error)))
            break;
    runHost(plugin, kSettleMs);
    if (ok)
        ok = saveScreenshot(shown, width, height, request.screenshot, error);
    plugin.dispatch(effEditClose);
    pump();
    DestroyWindow(host);
    pump();
    HostCallback::setLog(nullptr);
    printCalls(log);
    if (!ok)
        return reportError(error);
    std::printf("screenshot %s %dx%d\n", request.screenshot.c_str(), width, height);
    return kExitOk;
}

} // namespace

int runEditor(const CommandArgs& args)
{
    Request request;
    std::string error;
    if (!parseRequest(args, request, error))
        return reportUsage(kCommand, error);
    PluginModule module;
    if (!module.load(request.plugin, error))
        return reportError(error);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin)
        return reportError(error);
    if (!(plugin->effect()->flags & effFlagsHasEditor))
        return reportError(request.plugin + ": the plug-in has no editor");
    plugin->dispatch(effOpen);
    for (const auto& parameter : request.parameters) {
        if (parameter.first >= plugin->effect()->numParams)
            return reportError("--param " + std::to_string(parameter.first) + ": the plug-in has " +
                               std::to_string(plugin->effect()->numParams) + " parameters");
        plugin->setParameter(static_cast<VstInt32>(parameter.first), parameter.second);
    }
    CallLog log;
    HostCallback::setLog(&log);
    const int result = runWithEditor(request, *plugin, log);
    HostCallback::setLog(nullptr);
    plugin->close();
    return result;
}
