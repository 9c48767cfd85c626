// A data object of the test's own, as a drag source hands it to a drop target:
// ANSI text and/or a file list, each GetData a fresh HGLOBAL copy. It records
// what it was asked and what it handed out, and can fail or hand odd media.
#pragma once

#include <ole2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fwtest {

// Counts the Release calls a drop target makes on a medium's owner.
class MediumOwner : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        return --count;
    }
    LONG count = 1;
    int32_t releases = 0;
};

class TestDataObject : public IDataObject {
public:
    TestDataObject() = default;
    virtual ~TestDataObject();

    // Text bytes exactly as given (add the zero yourself, or leave it out).
    void offerText(const std::string& bytes);
    void offerText(const char* text) { offerText(std::string(text, std::strlen(text) + 1)); }
    // A DROPFILES block: ANSI or wide names, each zero-terminated, then one more zero.
    void offerFiles(const std::vector<std::string>& names, bool wide = false);
    // Any bytes as the CF_HDROP block, for malformed lists.
    void offerRawFileBlock(const std::string& bytes);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // Behaviour.
    bool failGetData = false; // GetData fails although QueryGetData says yes
    MediumOwner* owner = nullptr; // named as the medium's pUnkForRelease
    bool handNullMedium = false; // S_OK with TYMED_NULL and no memory

    // Records.
    std::vector<CLIPFORMAT> asked; // GetData formats, in order
    std::vector<HGLOBAL> handedOut; // memory given away (freed by the target unless owned)
    LONG refCount = 1;

private:
    bool offers(CLIPFORMAT format) const;
    HGLOBAL copyOf(const std::string& bytes) const;

    bool text = false;
    bool files = false;
    std::string textBytes;
    std::string fileBytes;
};

} // namespace fwtest
