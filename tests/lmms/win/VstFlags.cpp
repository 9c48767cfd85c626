// Loads a VST 2 DLL the way a host does and prints what its AEffect reports, so
// that scripts can tell, for instance, whether a DLL has an editor.
//   vst_flags DLL  ->  "flags=537 editor=1 inputs=2 outputs=2 id=FliS"
#include "vst/AEffect.h"

#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);

EntryPoint findEntry(HMODULE dll)
{
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (FARPROC p = GetProcAddress(dll, name))
            return reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(p));
    }
    return nullptr;
}

void printEffect(const AEffect& e)
{
    char id[5] = {};
    for (int i = 0; i < 4; ++i)
        id[i] = static_cast<char>((static_cast<uint32_t>(e.uniqueID) >> (24 - 8 * i)) & 255);
    std::printf("flags=%d editor=%d inputs=%d outputs=%d id=%s\n", e.flags, (e.flags & effFlagsHasEditor) ? 1 : 0,
                e.numInputs, e.numOutputs, id);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vst_flags DLL\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (!dll) {
        std::fprintf(stderr, "vst_flags: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    EntryPoint entry = findEntry(dll);
    AEffect* effect = entry ? entry(host) : nullptr;
    if (!effect || effect->magic != kEffectMagic) {
        std::fprintf(stderr, "vst_flags: %s made no effect\n", argv[1]);
        return 1;
    }
    printEffect(*effect);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    FreeLibrary(dll);
    return 0;
}
