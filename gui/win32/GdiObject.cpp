/*
 * Matches every non-null handle taken on with one count up, and every one deleted or given up with
 * one count down.
 */
#include "GdiObject.h"

#include "GdiCounter.h"

#include <utility>

GdiObject::GdiObject(HGDIOBJ owned) : handle(owned)
{
    if (handle)
        GdiCounter::taken(GdiCounter::object);
}

GdiObject::~GdiObject() { reset(); }

// Ownership only changes hands here, so the count stays as it is.
GdiObject::GdiObject(GdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}

GdiObject& GdiObject::operator=(GdiObject&& other) noexcept
{
    if (this != &other) {
        reset();
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

void GdiObject::reset(HGDIOBJ owned)
{
    // Resetting to the handle already held must not delete it and then keep it.
    if (owned == handle)
        return;
    if (handle) {
        DeleteObject(handle);
        GdiCounter::given(GdiCounter::object);
    }
    handle = owned;
    if (handle)
        GdiCounter::taken(GdiCounter::object);
}

HGDIOBJ GdiObject::release()
{
    if (handle)
        GdiCounter::given(GdiCounter::object);
    return std::exchange(handle, nullptr);
}
