// The texts the editor's two value displays show. Each writes a zero-terminated
// text of at most 10 characters for values within 0..1 into a 256-byte buffer.
#pragma once

void leapToText(float value, char* text);
void polarizeToText(float value, char* text);
