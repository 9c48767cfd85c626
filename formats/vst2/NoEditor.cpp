// Builds without a GUI: the effect runs as it does when no editor can be made.
#include "editor/EditorFactory.h"

EditorBase* createEditor(AudioEffect*) { return nullptr; }

void notifyEditorParameter(EditorBase*, VstInt32, float) noexcept {}
