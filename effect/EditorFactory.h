// The one seam between the effect and its editor: the effect asks for an editor
// without knowing its type, so effect/ never includes the GUI. The native build
// links a factory that makes none, and the effect then runs without an editor.
#pragma once

#include "../vst/AEffect.h"

class AudioEffect;
class EditorBase;

// Makes the editor, which registers itself with the effect; null when none can be made.
EditorBase* createEditor(AudioEffect* effect);

// Tells the editor that a parameter changed; runs in the caller's thread.
void notifyEditorParameter(EditorBase* editor, VstInt32 index, float value) noexcept;
