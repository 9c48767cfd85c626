/*
 * Sits between an LV2 host and the plug-in's editor, with the values array as the state both sides
 * share. A value from the host is stored by portEvent and passed on to the editor; a change
 * through setParameterValue is stored, written to the host's port and shown in the editor as well.
 * Port numbers and parameter indices are the same numbers, so neither direction translates them.
 * open has to come first: without a frame, widget gives null and idle reports the window gone.
 */
#include "FlickwiseUi.h"

#include "effect/ParameterTable.h"
#include "gui/Frame.h"

FlickwiseUi::FlickwiseUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
    : write(write),
      controller(controller),
      touch(touch),
      values{},
      editor(nullptr, this)
{
    // Until the host sends the ports' values, the description's defaults.
    for (const ParameterInfo& info : kParameters)
        values[info.index] = info.defaultValue;
}

FlickwiseUi::~FlickwiseUi() { editor.close(); }

bool FlickwiseUi::open(void* parent)
{
    if (!parent || !editor.open(parent))
        return false;
    if (!editor.getFrame() || !editor.getFrame()->getWindow()) {
        editor.close();
        return false;
    }
    return true;
}

LV2UI_Widget FlickwiseUi::widget() const
{
    const Frame* frame = editor.getFrame();
    return frame ? reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(frame->getWindow())) : nullptr;
}

void FlickwiseUi::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    // Format 0 means one plain float. With the port compared unsigned, a single upper bound keeps
    // the index inside values.
    if (format != 0 || bufferSize != sizeof(float) || !buffer || port >= static_cast<uint32_t>(kNumParams))
        return;
    values[port] = *static_cast<const float*>(buffer);
    editor.setParameter(static_cast<VstInt32>(port), values[port]);
}

int FlickwiseUi::idle()
{
    editor.idle();
    const Frame* frame = editor.getFrame();
    // Asked after the events are handled, since one of them may have closed the window.
    return frame && frame->isWindowAlive() ? 0 : 1;
}

// Any index outside the table reads leap, as the VST 2 effect does.
float FlickwiseUi::parameterValue(int32_t index)
{
    return index >= 0 && index < kNumParams ? values[index] : values[kLeap];
}

void FlickwiseUi::setParameterValue(int32_t index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    // Stored before the calls out, so a read through parameterValue during them gets the new
    // value.
    values[index] = value;
    if (write)
        write(controller, static_cast<uint32_t>(index), sizeof value, 0, &value);
    editor.setParameter(index, value);
}

bool FlickwiseUi::beginGesture(int32_t index)
{
    if (!touch || !touch->touch || index < 0 || index >= kNumParams)
        return false;
    touch->touch(touch->handle, static_cast<uint32_t>(index), true);
    return true;
}

bool FlickwiseUi::endGesture(int32_t index)
{
    if (!touch || !touch->touch || index < 0 || index >= kNumParams)
        return false;
    touch->touch(touch->handle, static_cast<uint32_t>(index), false);
    return true;
}

// LV2 hosts keep their own loop running: the editor never holds it.
void FlickwiseUi::hostIdle() {}
