// The OLE drop target of a Frame's window: takes ANSI text and file lists,
// replaces shell shortcuts by their targets and hands the result to the Frame.
// OLE calls it on the GUI thread that registered it.
#pragma once

#include <cstdint>

#include <ole2.h>

class Frame;

class DropTarget : public IDropTarget {
public:
    // Count 0: whoever registers it takes the first reference.
    explicit DropTarget(Frame* frame);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // The Frame is going: later calls find no Frame and do nothing.
    void detach() { frame = nullptr; }
    Frame* getFrame() const { return frame; }
    int32_t getRefCount() const { return refCount; }

protected:
    virtual ~DropTarget();

private:
    // Whether a view took the data.
    bool deliverText(HGLOBAL memory);
    bool deliverFiles(HGLOBAL memory);

    int32_t refCount;
    bool accept;
    Frame* frame;
};
