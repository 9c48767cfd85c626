// Points the shell's "open" of http addresses at url_recorder.exe for as long as
// it lives, so a test can click a link and see the address arrive without a
// browser. The previous handler comes back when it goes. Registry wide: tests
// that use it must not run at the same time (they take the input lock).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class UrlRecording {
public:
    UrlRecording();
    ~UrlRecording();
    UrlRecording(const UrlRecording&) = delete;
    UrlRecording& operator=(const UrlRecording&) = delete;

    explicit operator bool() const { return installed; }
    std::vector<std::string> urls() const;
    // Waits until at least count addresses arrived, or the deadline passed.
    std::vector<std::string> waitForArrival(size_t count) const;
    // Every address, once every opener that the shell started has finished:
    // the shell starts the recorder before ShellExecuteA returns, so after the
    // click that opened them nothing can still be on its way, however late
    // within the click it was opened. A recorder still running at the deadline
    // fails the test.
    std::vector<std::string> afterOpenersFinish() const;

private:
    std::string logPath;
    std::string previous;
    bool hadPrevious;
    bool installed;
};
