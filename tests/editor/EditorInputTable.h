// What the editor does with real input, in editor pixels and normalised values:
// one table that the Windows tests and the X11 ones both read, so the two
// systems are held to the same numbers. Values are literals worked out by hand
// from the layout, never from the product.
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>

namespace input_table {

// Presses land on the faders' middle columns and on the buttons' centres.
constexpr int32_t kLeapX = 89;
constexpr int32_t kPolarizeX = 207;
constexpr Point kImplodeCentre{325, 160};
constexpr Point kLinkCentre{211, 342};

// A fader takes the value under the pointer wherever it is pressed: row y
// means 1 - (y - 73) / 185, so a press at row 110 gives 0.8.
constexpr int32_t kPressRow = 110;
constexpr float kPressValue = 0.8f;
constexpr const char* kLeapTextAtPress = "58 samples";
constexpr double kTopRow = 73.0;
constexpr double kTravel = 185.0;

// A drag down from the press: the rows it passes and the value at each (the
// repeated row changes nothing, and past the bottom it stays at 0).
constexpr int32_t kDragRows[] = {147, 147, 184, 221, 258, 300};
constexpr float kDragValues[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};

// A drag on polarize through these rows; the last value is the one at 240.
constexpr int32_t kPolarizeDragFrom = 110;
constexpr int32_t kPolarizeDragRows[] = {150, 200, 240};
constexpr float kPolarizeDragLast = static_cast<float>(1.0 - (240.0 - kTopRow) / kTravel);

// Shift held from the press moves a tenth of the way: from 0.5, pressed at
// 110 (towards 0.8), then moved to 258 (towards 0.0).
constexpr float kFineStart = 0.5f;
constexpr int32_t kFineMoveRow = 258;
constexpr float kFineValues[] = {0.53f, 0.45f};

// Shift pressed during a drag fixes the base where the value is: from 0.3,
// pressed at 110 (0.8), Shift, moved to 147 and 258, Shift let go: the value
// jumps back under the pointer.
constexpr float kFineLateStart = 0.3f;
constexpr int32_t kFineLateRows[] = {147, 258};
constexpr float kFineLateValues[] = {0.8f, 0.78f, 0.72f, 0.0f};

// Control-click restores each fader's reset value, with no gesture around it.
constexpr int32_t kResetRow = 200;
constexpr float kLeapReset = 0.09f;
constexpr float kPolarizeReset = 0.5f;
constexpr const char* kLeapTextAtReset = "3 samples";

// The switch sends just over 1 for on, and 0 for off.
constexpr float kImplodeOn = 1.0001f;
constexpr float kImplodeOff = 0.0f;

// The wheel over a fader: a notch is a tenth, with Shift a hundredth; from
// 0.5 one notch up, one fine notch down, then six up stop at 1 (the last
// changes nothing).
constexpr float kWheelStart = 0.5f;
constexpr float kWheelUp = 0.6f;
constexpr float kWheelFineDown = 0.59f;
constexpr int kWheelNotchesToTop = 6;
constexpr int kWheelChanges = 7;

// The displays' texts at the defaults and after a press at row 110 on leap.
constexpr const char* kLeapTextAtDefault = "1 sample";
constexpr const char* kPolarizeTextAtDefault = "500 %";

} // namespace input_table
