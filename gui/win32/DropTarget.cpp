#include "DropTarget.h"

#include "gui/Frame.h"
#include "ResolveShortcut.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

FORMATETC formatOf(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool offers(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC wanted = formatOf(format);
    return data->QueryGetData(&wanted) == S_OK;
}

// A medium from GetData, given back as the transfer rules require: to the object
// that owns it if one is named, else by freeing its memory.
struct Medium {
    STGMEDIUM medium{};
    bool held = false;

    bool get(IDataObject* data, CLIPFORMAT format)
    {
        FORMATETC wanted = formatOf(format);
        held = SUCCEEDED(data->GetData(&wanted, &medium));
        return held;
    }
    HGLOBAL memory() const { return held && medium.tymed == TYMED_HGLOBAL ? medium.hGlobal : nullptr; }
    ~Medium()
    {
        if (held)
            ReleaseStgMedium(&medium);
    }
};

// GlobalLock for one scope.
struct LockedMemory {
    HGLOBAL memory;
    void* data;
    explicit LockedMemory(HGLOBAL memory) : memory(memory), data(GlobalLock(memory)) {}
    ~LockedMemory()
    {
        if (data)
            GlobalUnlock(memory);
    }
};

// DragQueryFile walks the list until two zero characters meet; a block where they
// never do (or whose list starts outside it) would be read past its end.
bool isWellFormedFileList(HGLOBAL memory)
{
    LockedMemory locked(memory);
    SIZE_T size = GlobalSize(memory);
    if (!locked.data || size < sizeof(DROPFILES))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(locked.data);
    DROPFILES header;
    std::memcpy(&header, bytes, sizeof header);
    SIZE_T unit = header.fWide ? 2 : 1;
    auto zeroAt = [&](SIZE_T at) { return bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0); };
    if (header.pFiles > size)
        return false;
    for (SIZE_T at = header.pFiles; at + 2 * unit <= size; at += unit)
        if (zeroAt(at) && zeroAt(at + unit))
            return true;
    return false;
}

} // namespace

DropTarget::DropTarget(Frame* frame) : refCount(0), accept(false), frame(frame) {}

DropTarget::~DropTarget() = default;

HRESULT STDMETHODCALLTYPE DropTarget::QueryInterface(REFIID id, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(id, IID_IDropTarget) || IsEqualIID(id, IID_IUnknown)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTarget::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG STDMETHODCALLTYPE DropTarget::Release()
{
    // The answer comes from a local: the object may be gone by then.
    int32_t count = --refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    accept = false;
    try {
        if (data && (offers(data, CF_TEXT) || offers(data, CF_HDROP))) {
            accept = true;
            return DragOver(keyState, point, effect);
        }
    } catch (...) {
    }
    if (effect)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD keyState, POINTL, DWORD* effect)
{
    if (!effect)
        return S_OK;
    DWORD allowed = *effect;
    DWORD wanted = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    DWORD other = wanted == DROPEFFECT_COPY ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    // A source that allows only one of the two still gets its drop.
    if (!accept)
        *effect = DROPEFFECT_NONE;
    else if (allowed & wanted)
        *effect = wanted;
    else if (allowed & other)
        *effect = other;
    else
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() { return S_OK; }

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect)
{
    bool taken = false;
    try {
        if (frame && data) {
            Medium medium;
            if (medium.get(data, CF_TEXT)) {
                if (HGLOBAL memory = medium.memory())
                    taken = deliverText(memory);
            } else if (medium.get(data, CF_HDROP)) {
                if (HGLOBAL memory = medium.memory())
                    taken = deliverFiles(memory);
            }
        }
    } catch (...) {
    }
    // The views copy what they take: a source told "move" (or left with the
    // allowed set it passed in) could delete the user's original.
    if (effect)
        *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

bool DropTarget::deliverText(HGLOBAL memory)
{
    LockedMemory locked(memory);
    SIZE_T size = GlobalSize(memory);
    if (!locked.data || !size)
        return false;
    const SIZE_T most = SIZE_T(std::numeric_limits<int32_t>::max());
    SIZE_T length = size < most ? size : most;
    char* text = static_cast<char*>(locked.data);
    // Views read the text up to its zero; a block without one gets a terminated
    // copy, so nobody reads past it. Terminated text is handed on where it lies.
    std::unique_ptr<char[]> copy;
    if (!std::memchr(text, 0, length)) {
        copy.reset(new (std::nothrow) char[length + 1]);
        if (!copy)
            return false;
        std::memcpy(copy.get(), text, length);
        copy[length] = 0;
        text = copy.get();
    }
    Point where;
    frame->getMousePosition(where);
    char* items[1] = {text};
    return frame->receiveDrop(items, static_cast<int32_t>(length), dropText, where);
}

bool DropTarget::deliverFiles(HGLOBAL memory)
{
    if (!isWellFormedFileList(memory))
        return false;
    HDROP drop = static_cast<HDROP>(memory);
    UINT files = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (files == 0 || files > UINT(std::numeric_limits<int32_t>::max()) ||
        files > std::numeric_limits<SIZE_T>::max() / kDropNameSize)
        return false;
    std::unique_ptr<char[]> names(new (std::nothrow) char[SIZE_T(files) * kDropNameSize]);
    std::unique_ptr<char*[]> items(new (std::nothrow) char*[files]);
    if (!names || !items)
        return false;
    int32_t stored = 0;
    for (UINT i = 0; i < files; ++i) {
        // A name that does not fit the buffer whole cannot be read: a cut path
        // would name some other file.
        UINT length = DragQueryFileA(drop, i, nullptr, 0);
        if (length == 0 || length >= UINT(kDropNameSize))
            continue;
        char* name = names.get() + SIZE_T(stored) * kDropNameSize;
        if (!DragQueryFileA(drop, i, name, kDropNameSize))
            continue;
        name[kDropNameSize - 1] = 0;
        resolveShortcut(name, name, kDropNameSize);
        items[stored++] = name;
    }
    // A list of which no name could be read is no drop (some systems count an
    // empty list as one empty name).
    if (stored == 0)
        return false;
    Point where;
    frame->getMousePosition(where);
    return frame->receiveDrop(items.get(), stored, dropFiles, where);
}
