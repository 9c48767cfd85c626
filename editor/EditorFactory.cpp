// The VST 2 effect's one way to its editor, so that it never includes the GUI.
#include "EditorFactory.h"

#include "FlickwiseEditor.h"

#include <new>

// The editor registers itself with the effect, which then owns it.
EditorBase* createEditor(AudioEffect* effect)
{
    try {
        return new (std::nothrow) FlickwiseEditor(effect);
    } catch (...) {
        return nullptr;
    }
}

void notifyEditorParameter(EditorBase* editor, VstInt32 index, float value) noexcept
{
    if (editor)
        editor->setParameter(index, value);
}
