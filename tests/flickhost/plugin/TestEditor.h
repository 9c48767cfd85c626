// The test plug-in's editor: one child window that paints a bar for the gain
// and the gain's text, repainted on idle after a change. GUI thread, except
// parameterChanged, which any thread may call.
#pragma once

#include "vst/AEffect.h"

#include <windows.h>

#include <atomic>

class TestPlugin;

class TestEditor {
public:
    explicit TestEditor(TestPlugin& plugin);
    ~TestEditor();

    ERect* rect() { return &bounds; }
    bool open(HWND parent);
    void close();
    void idle();
    bool isOpen() const { return window != nullptr; }
    void parameterChanged() { dirty = true; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    TestPlugin& plugin;
    ERect bounds{0, 0, 120, 200};
    HWND window = nullptr;
    HFONT font = nullptr;
    HBRUSH leakedBrush = nullptr;
    std::atomic<bool> dirty{false};
    char className[64] = {};
};
