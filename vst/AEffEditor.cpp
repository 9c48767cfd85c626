/*
 * Supplies the defaults of an editor that shows nothing and takes no input, for derived classes to
 * override. Even open, which keeps the parent window, reports false.
 */
#include "AEffEditor.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), systemWindow(nullptr), updateFlag(0) {}

AEffEditor::~AEffEditor() = default;

bool AEffEditor::getRect(ERect** rect)
{
    if (rect)
        *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* ptr)
{
    systemWindow = ptr;
    return false;
}

void AEffEditor::close() {}

void AEffEditor::idle() {}

void AEffEditor::update() {}

// Relaxed order suffices for the flag itself but does not order any other memory around it.
void AEffEditor::postUpdate() { updateFlag.store(1, std::memory_order_relaxed); }

// -1: "key not used", the answer of an editor that takes no keys.
VstInt32 AEffEditor::onKeyDown(VstKeyCode&) { return -1; }

VstInt32 AEffEditor::onKeyUp(VstKeyCode&) { return -1; }

bool AEffEditor::setKnobMode(VstInt32) { return false; }

bool AEffEditor::onWheel(float) { return false; }
