// The toolkit's MouseButtons bits from an X pointer and modifier state.
#pragma once

#include "gui/GuiTypes.h"

#include <X11/X.h>

// X.h names a query class CursorShape, which is the toolkit's enum.
#undef CursorShape

#include <cstdint>

inline int32_t buttonsFromState(unsigned int state)
{
    int32_t buttons = 0;
    if (state & Button1Mask)
        buttons |= buttonLeft;
    if (state & Button2Mask)
        buttons |= buttonMiddle;
    if (state & Button3Mask)
        buttons |= buttonRight;
    if (state & ShiftMask)
        buttons |= keyShift;
    if (state & ControlMask)
        buttons |= keyControl;
    if (state & Mod1Mask)
        buttons |= keyAlt;
    return buttons;
}

// The bit of a pressed or released button 1 to 3; 0 for the wheel and others.
inline int32_t buttonBit(unsigned int button)
{
    switch (button) {
    case Button1:
        return buttonLeft;
    case Button2:
        return buttonMiddle;
    case Button3:
        return buttonRight;
    default:
        return 0;
    }
}
