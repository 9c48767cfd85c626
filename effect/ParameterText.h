// The words a parameter is shown in. The host's label and value texts fill a
// buffer of kParamTextSize bytes (the VST limit of 8 characters and a
// terminator), so an out-of-range value can never overrun a host's buffer. The
// editor's two display texts and flipGainText fill kEditorTextSize bytes, at
// most 10 characters for values within 0..1. Any thread.
#pragma once

#include <cstddef>

constexpr size_t kParamTextSize = 9;
// The editor's display texts, and the scale-point labels: the buffer that the
// editor's value displays hand over, checked against theirs where they meet.
constexpr size_t kEditorTextSize = 256;

// A text of a parameter's value: unit label, host value text or display text.
using ParameterTextFn = void (*)(float value, char* text);

void leapLabel(float value, char* text);
void leapDisplay(float value, char* text);
void polarizeLabel(float value, char* text);
void polarizeDisplay(float value, char* text);
void implodeLabel(float value, char* text);
void implodeDisplay(float value, char* text);

void leapToText(float value, char* text);
void polarizeToText(float value, char* text);
// The flip gain, short enough for generic host panels to label polarize's
// points side by side: "gain +1" ... "silent" ... "gain -1". Hosts that
// show a point's label in place of the value (Ardour) must not make it read
// as polarize's own value.
void flipGainText(float value, char* text);
