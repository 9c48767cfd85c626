// The check process's last word. A crash (an unhandled exception on any
// thread) or an abort is written to stdout as one line, "crash WHAT at WHERE
// during CONTEXT", and the process ends with the exception code. The check
// names its current step with setContext, which also writes "at CONTEXT" so
// that the validator can say where a hanging check stopped.
#pragma once

class CrashGuard {
public:
    static void install();
    // printf-style; the text is cut at 200 characters.
    static void setContext(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
    // One protocol line on stdout, written at once (no C runtime buffering).
    static void writeLine(const char* text);
};
