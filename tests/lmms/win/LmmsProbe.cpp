// A minimal pass-through effect whose editor paints the known probe picture.
// It lets the LMMS editor check prove its own machinery (window found,
// screenshot taken, picture located, LMMS quit) whatever state the real editor
// is in.
#include "tests/lmms/ProbePattern.h"
#include "vst/AEffect.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// Set by DllMain before the host can open the editor; the window class and the window are both
// created under this module handle.
HINSTANCE probeInstance = nullptr;
constexpr char kClassName[] = "LmmsProbeEditor";

// One instance of the effect, allocated in VSTPluginMain and deleted on effClose. The host holds a
// pointer to the effect member, so the object must not move. window is null while no editor is
// open.
struct Probe {
    AEffect effect{};
    HWND window = nullptr;
};

// Valid once VSTPluginMain has stored the Probe in object.
Probe* probeOf(AEffect* e) { return static_cast<Probe*>(e->object); }

void paintPattern(HWND window)
{
    // Computed at the first paint and reused afterwards. If the allocation throws, the static
    // stays uninitialised and the next paint tries again. It comes before BeginPaint, so an
    // exception cannot leave a paint without its EndPaint.
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kProbeWidth) * kProbeHeight);
        for (int y = 0; y < kProbeHeight; ++y)
            for (int x = 0; x < kProbeWidth; ++x)
                p[static_cast<size_t>(y) * kProbeWidth + x] = probePixel(x, y);
        return p;
    }();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kProbeWidth;
    info.bmiHeader.biHeight = -kProbeHeight; // top-down rows
    info.bmiHeader.biPlanes = 1;
    // A 0xRRGGBB value lies in memory as blue, green, red, zero, which is the 32-bit BI_RGB
    // layout, so the pixels need no conversion.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SetDIBitsToDevice(dc, 0, 0, kProbeWidth, kProbeHeight, 0, 0, 0, kProbeHeight, pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_PAINT) {
        // An exception must not escape into the system code that calls the window procedure.
        try {
            paintPattern(window);
        } catch (...) {
            // Marks the window as painted; otherwise Windows would keep sending WM_PAINT.
            ValidateRect(window, nullptr); // no memory for the picture: paint nothing
        }
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// Creates a child window exactly as large as the pattern at the parent's top-left corner, so the
// picture is shown unscaled and uncut by its own window.
bool openEditor(Probe& probe, HWND parent)
{
    WNDCLASSA cls{};
    cls.lpfnWndProc = windowProc;
    cls.hInstance = probeInstance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = kClassName;
    RegisterClassA(&cls); // fails harmlessly when already registered
    probe.window = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, kProbeWidth, kProbeHeight, parent,
                                   nullptr, probeInstance, nullptr);
    return probe.window != nullptr;
}

// Clearing the handle makes a second call harmless, as when effClose follows effEditClose.
void closeEditor(Probe& probe)
{
    if (probe.window)
        DestroyWindow(probe.window);
    probe.window = nullptr;
}

// The buffer needs room for limit + 1 characters: strncpy fills all of limit, padding short text
// with zeros, and the terminator goes behind it. strncpy adds none itself when the text fills the
// limit.
bool copyText(void* ptr, const char* text, size_t limit)
{
    if (!ptr)
        return false;
    std::strncpy(static_cast<char*>(ptr), text, limit);
    static_cast<char*>(ptr)[limit] = 0;
    return true;
}

VstIntPtr VSTCALLBACK dispatch(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) noexcept
{
    // Static because the host receives a pointer to it and reads it after the call has returned.
    // The order is top, left, bottom, right, so height comes before width.
    static ERect rect{0, 0, kProbeHeight, kProbeWidth};
    Probe* probe = probeOf(e);
    switch (opcode) {
    case effClose:
        // The window has to go while the Probe still holds its handle. After the delete, e is
        // invalid as well, because it points into the Probe.
        closeEditor(*probe);
        delete probe;
        return 1;
    case effEditGetRect:
        if (!ptr)
            return 0;
        *static_cast<ERect**>(ptr) = &rect;
        return 1;
    case effEditOpen:
        return openEditor(*probe, static_cast<HWND>(ptr)) ? 1 : 0;
    case effEditClose:
        closeEditor(*probe);
        return 1;
    case effGetEffectName:
    case effGetProductString:
        return copyText(ptr, "LMMS probe", kVstMaxEffectNameLen) ? 1 : 0;
    case effGetVendorString:
        return copyText(ptr, "Flickwise tests", kVstMaxVendorStrLen) ? 1 : 0;
    default:
        return 0;
    }
}

void VSTCALLBACK passThrough(AEffect*, float** in, float** out, VstInt32 frames) noexcept
{
    // The fixed two channels agree with numInputs and numOutputs set in VSTPluginMain.
    for (int ch = 0; ch < 2; ++ch)
        for (VstInt32 i = 0; i < frames; ++i)
            out[ch][i] = in[ch][i];
}

// The probe keeps no parameters: writes are dropped and reads give 0. Both functions exist so that
// the host finds no null callbacks.
void VSTCALLBACK setParameter(AEffect*, VstInt32, float) {}
float VSTCALLBACK getParameter(AEffect*, VstInt32) { return 0.0f; }

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID)
{
    probeInstance = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host)
{
    // Without a host callback, or with one that answers 0 for its version, no effect is created.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // The non-throwing form turns lack of memory into a null result, since no exception may cross
    // this C interface.
    auto* probe = new (std::nothrow) Probe;
    if (!probe)
        return nullptr;
    AEffect& e = probe->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = passThrough;
    e.processReplacing = passThrough;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsHasEditor | effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    // dispatch finds its Probe through this pointer, so it must be set before the host gets the
    // effect.
    e.object = probe;
    e.uniqueID = fourCharCode('F', 'w', 'L', 'p');
    e.version = 1;
    // Ownership passes to the host here; it gives the Probe back for deletion by sending effClose.
    return &e;
}
