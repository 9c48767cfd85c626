// The one seam between the VST 2 effect and its editor: the effect asks for an
// editor without knowing its type, so the format layer includes no GUI header
// but this one. Builds without a GUI link formats/vst2/NoEditor.cpp, which
// makes none, and the effect then runs without an editor.
#pragma once

#include "vst/AEffect.h"

class AudioEffect;
class EditorBase;

// Makes the editor, which registers itself with the effect; null when none can be made.
EditorBase* createEditor(AudioEffect* effect);

// Tells the editor that a parameter changed; runs in the caller's thread.
void notifyEditorParameter(EditorBase* editor, VstInt32 index, float value) noexcept;
