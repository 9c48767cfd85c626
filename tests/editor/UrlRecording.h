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
    // Waits until at least count addresses arrived, then a little longer so that
    // a second opening would show too.
    std::vector<std::string> waitFor(size_t count, DWORD timeoutMs = 5000) const;

private:
    std::string logPath;
    std::string previous;
    bool hadPrevious;
    bool installed;
};
