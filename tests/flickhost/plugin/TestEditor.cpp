/*
 * Shows the plug-in's gain in a child window of the window the host passes in. Opening registers a
 * window class, creates font and window, and then ties the window to its editor so that the window
 * procedure can find it. A parameter change merely raises a flag; the next idle turns that into an
 * invalidation, and painting reads the gain afresh. Closing releases what opening made, may be
 * repeated, and also runs from the destructor.
 */
#include "TestEditor.h"

#include "TestPlugin.h"

#include <clocale>
#include <cstdio>
#include <cstring>

extern HINSTANCE testPluginModule;

TestEditor::TestEditor(TestPlugin& plugin) : plugin(plugin)
{
    // The module's address in the name keeps the classes of two loaded plug-in modules apart.
    std::snprintf(className, sizeof className, "TestPluginEditor%p", static_cast<void*>(testPluginModule));
}

TestEditor::~TestEditor() { close(); }

bool TestEditor::open(HWND parent)
{
    if (window && kFlaw != Flaw::editortwice)
        close(); // a host that opens twice gets one editor, in the new parent
    WNDCLASSA description{};
    description.lpfnWndProc = windowProc;
    description.hInstance = testPluginModule;
    description.hCursor = LoadCursor(nullptr, IDC_ARROW);
    description.lpszClassName = className;
    // On a later open the name is already registered; this call then fails and the existing class
    // serves.
    RegisterClassA(&description);
    if (kFlaw == Flaw::editorgdi)
        leakedBrush = CreateSolidBrush(RGB(1, 2, 3)); // the previous one is never deleted
    if (kFlaw == Flaw::editorlocale && !std::setlocale(LC_NUMERIC, "German"))
        std::setlocale(LC_ALL, "");
    if (kFlaw == Flaw::editorrace) {
        plugin.meterActive = true; // published before the meter exists
        Sleep(50);
        plugin.meter = new float[2]();
    }
    font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    window = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, 0, 0, bounds.right, bounds.bottom, parent,
                             nullptr, testPluginModule, nullptr);
    if (!window)
        return false;
    // Messages sent during creation arrive before this line. windowProc finds no editor for them
    // and leaves them to DefWindowProc.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void TestEditor::close()
{
    if (plugin.meterActive.exchange(false))
        delete[] plugin.meter.exchange(nullptr);
    if (window && kFlaw != Flaw::editorwindow)
        DestroyWindow(window);
    window = nullptr;
    if (font)
        DeleteObject(font);
    font = nullptr;
}

void TestEditor::idle()
{
    // The exchange clears the flag before invalidating, so a change that comes in afterwards
    // raises it again for the next idle. Without a window the flag stays up.
    if (window && dirty.exchange(false))
        InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK TestEditor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = reinterpret_cast<TestEditor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_PAINT && editor) {
        editor->paint();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void TestEditor::paint()
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the window; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    const float gain = plugin.parameter(0);
    RECT all{0, 0, bounds.right, bounds.bottom};
    HBRUSH back = CreateSolidBrush(RGB(40, 40, 48));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // 150 pixels per unit of gain, measured upwards from 20 above the bottom edge: 0.5 gives a bar
    // 75 high.
    RECT bar{20, bounds.bottom - 20 - static_cast<LONG>(gain * 150.0f), 100, bounds.bottom - 20};
    HBRUSH fill = CreateSolidBrush(RGB(220, 160, 40));
    FillRect(dc, &bar, fill);
    DeleteObject(fill);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(gain));
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 20, 4, text, static_cast<int>(std::strlen(text)));
    // The font must leave the device context before close can delete it.
    SelectObject(dc, old);
    EndPaint(window, &paint);
}
