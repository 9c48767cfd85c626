// Drives an open editor as a host's GUI thread and a user do: messages and
// effEditIdle in between, and clicks and drags as real mouse input (SendInput).
// Needs a display on which nothing else moves the mouse.
#pragma once

#include "HostWindow.h"
#include "InputSender.h"

#include "tools/flickhost/host/PluginInstance.h"

#include <windows.h>

#include <atomic>
#include <string>

struct MouseAction {
    enum class Kind { click, drag } kind = Kind::click;
    POINT from{}; // editor client coordinates
    POINT to{};
    int modifier = 0; // VK_CONTROL or VK_SHIFT, pressed after the cursor reaches from
    bool right = false;
};

class EditorDriver {
public:
    // editor: the editor's own window inside host, where the points lie.
    EditorDriver(const PluginInstance& plugin, const HostWindow& host, HWND editor)
        : plugin(plugin),
          host(host),
          editor(editor)
    {
    }

    // Messages and effEditIdle, as a host's GUI thread gives them, for a while.
    void idleFor(DWORD milliseconds) const;
    // One click or drag; false with the reason when the system refused the
    // input or the display dropped a modifier.
    bool play(const MouseAction& action, std::string& error);

private:
    void idleUntil(const std::atomic<bool>& done) const;
    POINT toScreen(POINT client) const;

    const PluginInstance& plugin;
    const HostWindow& host;
    HWND editor;
    InputSender input;
};
