/*
 * Plays the drag source for drop tests: a test stores text bytes or a file block, and the object
 * serves them as global memory through IDataObject. The offer methods set a flag and the bytes
 * behind it; QueryGetData checks a request against those flags, and GetData runs the same check
 * before it copies. The failure switches act inside GetData alone, so a query can succeed where
 * the fetch then fails. Both classes count references, but only the data object deletes itself at
 * zero.
 */
#include "TestDataObject.h"

#include <shlobj.h>

#include <cstring>

namespace fwtest {

HRESULT STDMETHODCALLTYPE MediumOwner::QueryInterface(REFIID id, void** out)
{
    if (IsEqualIID(id, IID_IUnknown)) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

TestDataObject::~TestDataObject() = default;

void TestDataObject::offerText(const std::string& bytes)
{
    text = true;
    textBytes = bytes;
}

// Builds the header and then the names. For "a" and "b" in ANSI the bytes after the header are a,
// 0, b, 0, 0.
void TestDataObject::offerFiles(const std::vector<std::string>& names, bool wide)
{
    DROPFILES header{};
    // The list starts right behind the header, and pFiles is the offset at which the reader looks
    // for it.
    header.pFiles = sizeof header;
    header.fWide = wide;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    auto append = [&](const std::string& name) {
        if (!wide) {
            block += name;
            block += '\0';
            return;
        }
        // Each byte gets a zero high byte, which is UTF-16 in little-endian order for ASCII names.
        // The added '\0' goes through the same loop and becomes the two-byte terminator.
        for (char c : name + '\0') {
            block += c;
            block += '\0';
        }
    };
    for (const std::string& name : names)
        append(name);
    // An empty name adds just one terminator of the chosen width, the one that ends the list.
    append("");
    offerRawFileBlock(block);
}

void TestDataObject::offerRawFileBlock(const std::string& bytes)
{
    files = true;
    fileBytes = bytes;
}

HRESULT STDMETHODCALLTYPE TestDataObject::QueryInterface(REFIID id, void** out)
{
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestDataObject::Release()
{
    // The count is kept in a local because the member is gone after the delete. The object starts
    // at 1 for its creator, so it has to be made with new.
    LONG count = --refCount;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

bool TestDataObject::offers(CLIPFORMAT format) const
{
    return (format == CF_TEXT && text) || (format == CF_HDROP && files);
}

HGLOBAL TestDataObject::copyOf(const std::string& bytes) const
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // An empty block is handed out without being locked, as there is nothing to copy.
    if (memory && !bytes.empty()) {
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
    }
    return memory;
}

HRESULT STDMETHODCALLTYPE TestDataObject::QueryGetData(FORMATETC* format)
{
    if (!format || !offers(format->cfFormat))
        return DV_E_FORMATETC;
    // tymed is a set of bits, so a caller that accepts further media besides HGLOBAL is served as
    // well.
    if (!(format->tymed & TYMED_HGLOBAL) || format->dwAspect != DVASPECT_CONTENT || format->lindex != -1)
        return DV_E_TYMED;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    // Recorded before any check on the format, so refused and failed requests show up in the list
    // too.
    asked.push_back(format->cfFormat);
    if (failGetData)
        return E_FAIL;
    HRESULT queried = QueryGetData(format);
    if (queried != S_OK)
        return queried;
    // With an owner named, the receiver releases the owner and leaves the memory alone; with null
    // it frees the memory itself. The AddRef gives each medium a reference of its own to release.
    medium->pUnkForRelease = owner;
    if (owner)
        owner->AddRef();
    if (handNullMedium) {
        medium->tymed = TYMED_NULL;
        medium->hGlobal = nullptr;
        return S_OK;
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copyOf(format->cfFormat == CF_TEXT ? textBytes : fileBytes);
    handedOut.push_back(medium->hGlobal);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (out)
        out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    FORMATETC formats[2];
    UINT count = 0;
    if (text)
        formats[count++] = FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (files)
        formats[count++] = FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(count, formats, out);
}

} // namespace fwtest
