// Until the editor exists the effect runs without one.
#include "effect/EditorFactory.h"

EditorBase* createEditor(AudioEffect*) { return nullptr; }

void notifyEditorParameter(EditorBase*, VstInt32, float) {}
