// One editor open in a parent window on the test's display, with real input:
// what every X11 editor test starts from. Waiting is for events, with a
// deadline, never for a fixed time.
#pragma once

// Before any X header: Xlib's macros (CursorShape) would eat the toolkit's names.
#include "gui/GuiTypes.h"

#include "EditorUnderTest.h"
#include "ParentWindow.h"
#include "Pixels.h"
#include "XConnection.h"
#include "XTestInput.h"

#include <memory>
#include <string>

constexpr int kEditorWidth = 417;
constexpr int kEditorHeight = 403;
constexpr int kDeadlineMs = 10000;

class EditorRig {
public:
    explicit EditorRig(std::unique_ptr<EditorUnderTest> editor);
    ~EditorRig();

    // "" when the editor is open and viewable in the parent, else why not.
    std::string open();
    void close();
    EditorUnderTest& editor() { return *subject; }
    XConnection& x() { return connection; }
    ParentWindow& parent() { return *host; }
    XTestInput& input() { return *pointer; }

    void moveTo(Point p);
    void click(Point p, unsigned button = 1);
    // Idles until the log holds count edits; false at the deadline.
    bool waitForEdits(size_t count);
    // Idles until the values set for index number count.
    bool waitForValues(int32_t index, size_t count);
    // Lets the editor take every event the server has sent it.
    void settle();
    // The editor's pixels once it has drawn what the host last told it.
    Pixels shot();

private:
    XConnection connection;
    std::unique_ptr<ParentWindow> host;
    std::unique_ptr<XTestInput> pointer;
    std::unique_ptr<EditorUnderTest> subject;
};
