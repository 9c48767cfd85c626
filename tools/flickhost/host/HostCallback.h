// flickhost's side of the VST 2 conversation: the audioMasterCallback every
// plug-in instance receives. It answers as a plain 2.4 host without a timeline
// or MIDI, counts the calls that report user work and, when a CallLog is set,
// records them.
// Thread contract: the plug-in may call from any thread; the setters are for
// the host's own thread, before or between processing.
#pragma once

#include "CallLog.h"

#include "vst/AEffect.h"

class HostCallback {
public:
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);

    static void setSampleRate(float sampleRate);
    static void setBlockSize(VstInt32 blockSize);
    // Where automate, beginEdit, endEdit and idle are recorded; null stops it.
    static void setLog(CallLog* log);
    // Called for audioMasterSizeWindow (an editor asks for a new size); without
    // one the request is refused.
    using SizeWindowHandler = bool (*)(AEffect* effect, VstInt32 width, VstInt32 height);
    static void setSizeWindowHandler(SizeWindowHandler handler);

    // How often each recorded opcode arrived since the last reset.
    static long count(VstInt32 opcode);
    static void resetCounts();
};
