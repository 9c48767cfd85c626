// What the editor costs on X11: a full redraw of its 417 x 403 window (the
// background, six controls, two offscreen faders and two texts) through the
// editor's own Display, waited for with XSync, and an idle with nothing to
// draw. scripts/bench.sh runs it on an Xvfb of its own.
#include "controls/EditHost.h"
#include "editor/FlickwiseEditor.h"
#include "gui/Frame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <X11/Xlib.h>

namespace {

constexpr int kRuns = 5;
constexpr int kIterations = 200;

struct QuietHost final : EditHost {
    float parameterValue(int32_t index) override { return index == 1 ? 0.5f : 0.0f; }
    void setParameterValue(int32_t, float) override {}
    bool beginGesture(int32_t) override { return true; }
    bool endGesture(int32_t) override { return true; }
    void hostIdle() override {}
};

// Best of kRuns runs, in microseconds per call.
double microseconds(const std::function<void()>& body)
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIterations; ++i)
            body();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / kIterations);
    }
    return best;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("bench_gui_x11: no X server\n");
        return 1;
    }
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 417, 403, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    QuietHost host;
    FlickwiseEditor editor(nullptr, &host);
    if (!editor.open(reinterpret_cast<void*>(parent)) || !editor.getFrame()->getWindow()) {
        std::printf("bench_gui_x11: the editor did not open\n");
        return 1;
    }
    Frame* frame = editor.getFrame();
    // Through the first paint and the redraw after it.
    for (int i = 0; i < 100; ++i)
        editor.idle();
    Display* own = frame->getNative().display;
    const double full = microseconds([&] {
        frame->redrawNow(nullptr);
        XSync(own, False);
    });
    const double idle = microseconds([&] { editor.idle(); });
    std::printf("X11 editor, full redraw (417 x 403, synced): %8.1f us\n", full);
    std::printf("X11 editor, idle with nothing to draw:       %8.3f us\n", idle);
    editor.close();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    return 0;
}
