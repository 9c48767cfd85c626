// Selects a GDI object into a device context for one scope and selects back
// what was there before, so the object can be deleted afterwards. GUI thread only.
#pragma once

#include <windows.h>

class SelectedObject {
public:
    SelectedObject(HDC context, HGDIOBJ object);
    ~SelectedObject();
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC context;
    HGDIOBJ previous;
};
