// What one fader redraw pays for its pictures: drawMasked of a 45 x 189 handle
// (five contexts, three scratch bitmaps, eight full copies every time) beside
// one plain BitBlt of the same block in the same run, and an OffscreenCanvas of
// that size made, filled, copied and destroyed. Each on a memory DC with a
// display-compatible bitmap and, when a display exists, on a real window.
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/OffscreenCanvas.h"
#include "module/ModuleInstance.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kHandleId = 131;
constexpr int kWidth = 45;
constexpr int kHeight = 189;
constexpr int kRuns = 5;
constexpr int kIterations = 2000;

// Best of kRuns runs, in microseconds per call; GDI work is flushed inside the timing.
double microseconds(const std::function<void(int)>& body)
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIterations; ++i)
            body(i);
        GdiFlush();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / kIterations);
    }
    return best;
}

void measure(const char* surface, HDC target, HWND window)
{
    Bitmap* handle = new Bitmap(kHandleId);
    if (handle->getWidth() != kWidth || handle->getHeight() != kHeight) {
        std::printf("%-8s handle bitmap %d did not load\n", surface, kHandleId);
        handle->release();
        return;
    }
    Canvas canvas(nullptr, target, window);
    const Rect block{10, 5, 10 + kWidth, 5 + kHeight};

    HDC imageDc = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(imageDc, handle->getImage());
    const double blit = microseconds([&](int) { BitBlt(target, 10, 5, kWidth, kHeight, imageDc, 0, 0, SRCCOPY); });
    SelectObject(imageDc, previous);
    DeleteDC(imageDc);

    const double draw = microseconds([&](int) { handle->draw(&canvas, block, Point{0, 0}); });
    const double masked = microseconds([&](int) { handle->drawMasked(&canvas, block, Point{0, 0}); });
    const double offscreen = microseconds([&](int i) {
        OffscreenCanvas composed(nullptr, kWidth, kHeight, colourBlack);
        composed.setFillColour(Colour{static_cast<uint8_t>(i), 60, 90, 0});
        composed.fillRect(Rect{0, 0, kWidth, kHeight});
        composed.copyTo(&canvas, block, Point{0, 0});
    });
    handle->release();

    std::printf("%-8s %10.2f %10.2f %10.2f %7.1f %12.2f\n", surface, blit, draw, masked, masked / blit, offscreen);
}

// Where the time of the draws goes: the contexts and scratch bitmaps that each
// call makes and deletes.
void measureParts()
{
    HDC screen = GetDC(nullptr);
    Bitmap* handle = new Bitmap(kHandleId);
    const double selected = microseconds([&](int) {
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(dc, handle->getImage());
        SelectObject(dc, previous);
        DeleteDC(dc);
    });
    handle->release();
    const double context = microseconds([&](int) { DeleteDC(CreateCompatibleDC(screen)); });
    const double colour = microseconds([&](int) { DeleteObject(CreateCompatibleBitmap(screen, kWidth, kHeight)); });
    const double mono = microseconds([&](int) { DeleteObject(CreateBitmap(kWidth, kHeight, 1, 1, nullptr)); });
    ReleaseDC(nullptr, screen);
    std::printf("make and delete, microseconds: memory DC %.2f, the same with the handle selected in and out %.2f,\n"
                "  %d x %d colour bitmap %.2f, monochrome bitmap %.2f\n",
                context, selected, kWidth, kHeight, colour, mono);
}

LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = plainProcedure;
    wc.hInstance = moduleInstance;
    wc.lpszClassName = "FlickwiseDrawBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 200, 220, nullptr, nullptr,
                                  moduleInstance, nullptr);
    MSG m;
    while (window && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    return window;
}

} // namespace

int main()
{
    moduleInstance = GetModuleHandleA(nullptr);
    std::printf("drawing a %d x %d block, microseconds per call (best of %d runs of %d calls)\n", kWidth, kHeight,
                kRuns, kIterations);
    std::printf("%-8s %10s %10s %10s %7s %12s\n", "surface", "BitBlt", "draw", "drawMasked", "ratio", "offscreen");

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 220);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    measure("memory", memory, nullptr);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);

    if (HWND window = makeWindow()) {
        HDC dc = GetDC(window);
        measure("window", dc, window);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    } else {
        std::printf("window   (no display)\n");
    }
    measureParts();
    std::printf("ratio: drawMasked / BitBlt; offscreen: make, fill, copyTo and destroy an OffscreenCanvas\n");
    return 0;
}
