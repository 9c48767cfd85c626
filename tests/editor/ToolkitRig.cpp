/*
 * Builds a Frame in a real host window for a test and takes it down again, while the recording
 * host logs what the effect reports. The constructor goes from window to Frame to editor; after
 * that a test adds views, settles, sends clicks and grabs pixels, all through the Frame and its
 * window. A ChangeRecorder keeps the values that controls report.
 */
#include "ToolkitRig.h"

#include "controls/Control.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <map>

void ChangeRecorder::valueChanged(Canvas* canvas, Control* control)
{
    changes.push_back({control->getTag(), control->getValue()});
    if (during)
        during(control);
    if (canvas)
        control->redrawIfDirty(canvas);
}

ToolkitRig::ToolkitRig(int32_t x, int32_t y)
    : effect(RecordingHost::callback, 1, 3),
      editor(new RigEditor(&effect)),
      framePtr(nullptr)
{
    RecordingHost::reset();
    host = std::make_unique<HostWindow>(x, y, 417, 403);
    if (!*host)
        ADD_FAILURE() << "ToolkitRig: " << host->failure();
    framePtr = new Frame(Rect{0, 0, 417, 403}, host->get(), editor);
    Bitmap* background = new Bitmap(art::kBackground);
    framePtr->setBackground(background);
    background->release();
    editor->adopt(framePtr);
    UpdateWindow(host->get());
    HostWindow::pump();
}

ToolkitRig::~ToolkitRig()
{
    // The editor outlives this body, because the effect member deletes it later, so it must let go
    // of the Frame before the Frame is deleted.
    editor->adopt(nullptr);
    delete framePtr;
    HostWindow::pump();
}

HWND ToolkitRig::window() const { return framePtr->getWindow(); }

void ToolkitRig::add(View* view) { framePtr->addView(view); }

void ToolkitRig::settle()
{
    // Three passes at most, so a view that is dirty again after each redraw cannot hold the test
    // forever.
    for (int32_t i = 0; i < 3 && framePtr->hasDirtyView(); ++i)
        framePtr->redrawDirtyViews();
}

POINT ToolkitRig::toScreen(Point p) const
{
    POINT s{p.x, p.y};
    ClientToScreen(window(), &s);
    return s;
}

void ToolkitRig::click(Point p, UINT message) { SendMessageA(window(), message, 0, MAKELPARAM(p.x, p.y)); }

PixelReader ToolkitRig::grab(Rect r) const
{
    HDC dc = GetDC(window());
    PixelReader shot(dc, r);
    ReleaseDC(window(), dc);
    return shot;
}

const art::Picture& ToolkitRig::picture(int32_t id)
{
    static std::map<int32_t, art::Picture> pictures;
    auto it = pictures.find(id);
    // Decoded once per id; map nodes stay put, so references handed out earlier remain valid.
    if (it == pictures.end())
        it = pictures.emplace(id, art::decode(GetModuleHandleA(nullptr), id)).first;
    return it->second;
}

std::vector<std::pair<VstInt32, VstInt32>> gestures()
{
    std::vector<std::pair<VstInt32, VstInt32>> out;
    for (const HostCall& c : RecordingHost::edits())
        if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit || c.opcode == audioMasterAutomate)
            out.emplace_back(c.opcode, c.index);
    return out;
}
