// Owns one GDI object (pen, brush, font, bitmap) and deletes it when it goes.
// The object must not be selected into a device context by then: whoever
// selected it selects something else first. GUI thread only.
#pragma once

#include <windows.h>

class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ owned);
    ~GdiObject();
    GdiObject(GdiObject&& other) noexcept;
    GdiObject& operator=(GdiObject&& other) noexcept;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    HGDIOBJ get() const { return handle; }
    template <typename Handle> Handle as() const { return static_cast<Handle>(handle); }
    explicit operator bool() const { return handle != nullptr; }

    // Deletes the current object (if any) and takes owned.
    void reset(HGDIOBJ owned = nullptr);
    // Gives the object up without deleting it; the caller owns it now.
    HGDIOBJ release();

private:
    HGDIOBJ handle = nullptr;
};
