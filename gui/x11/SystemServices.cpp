#include "gui/SystemServices.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

uint32_t systemTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void systemSleep(uint32_t milliseconds)
{
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Nothing to set up: the editor's Display is its own.
bool enterGuiThread() { return false; }

void leaveGuiThread(bool) {}

// Controls never track in a loop here; the host's own loop paints.
void dispatchWaitingPaint() {}

// xdg-open, with the address as its one argument and no shell in between. The
// middle child exits at once and is the only one reaped; xdg-open itself is
// left to init, so it is never waited for and never lingers as a zombie.
void openAddress(const char* url)
{
    if (!url || !url[0])
        return;
    char program[] = "xdg-open";
    char* const arguments[] = {program, const_cast<char*>(url), nullptr};
    const pid_t middle = fork();
    if (middle == 0) {
        // Only calls that are safe after fork in a threaded host from here on.
        if (fork() == 0) {
            setsid();
            // The host's files (sound devices, its X connection) stay with the host.
            close_range(3, ~0u, 0);
            execvp(program, arguments);
            _exit(127);
        }
        _exit(0);
    }
    if (middle > 0)
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
}
