// Compiled into each Linux shared object that links the C++ runtime in. Such
// a library must ask the C library for nothing newer than glibc 2.31 (Debian
// 11, Ubuntu 20.04), but the runtime built here, and a few calls of ours, bind
// to newer versions. The link wraps those names (-Wl,--wrap=NAME, see
// cmake/LinuxRuntime.cmake), and each wrapper reaches an interface that old and
// new C libraries both have.
#include <cerrno>
#include <cstdint>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {

// Before 2.34 these lived in libdl, under the version that every C library
// since still answers to; the library names libdl among its needs for them.
void* fwDlopenOld(const char* file, int mode);
void* fwDlsymOld(void* handle, const char* name);
__asm__(".symver fwDlopenOld, dlopen@GLIBC_2.2.5");
__asm__(".symver fwDlsymOld, dlsym@GLIBC_2.2.5");

void* __wrap_dlopen(const char* file, int mode) { return fwDlopenOld(file, mode); }
void* __wrap_dlsym(void* handle, const char* name) { return fwDlsymOld(handle, name); }

// glibc 2.32's flag that lets the runtime skip atomic operations while a
// program has one thread. Never set, the runtime always takes the atomic path,
// which is right in any program.
char __wrap___libc_single_threaded = 0;

// 2.36; random_device's default source. getrandom (2.25) reads the same kernel pool.
uint32_t __wrap_arc4random(void)
{
    uint32_t value = 0;
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value) && errno == EINTR) {
    }
    return value;
}

// 2.34; the system call itself, and on kernels without it (before 5.9) each
// descriptor closed in turn. Only async-signal-safe calls: it runs between
// fork and exec.
int __wrap_close_range(unsigned int first, unsigned int last, int flags)
{
    const long done = syscall(SYS_close_range, first, last, flags);
    if (done == 0 || errno != ENOSYS || flags != 0)
        return static_cast<int>(done);
    const long open = sysconf(_SC_OPEN_MAX);
    const unsigned int end = open > 0 && static_cast<unsigned long>(open) - 1 < last
                                 ? static_cast<unsigned int>(open - 1)
                                 : last;
    for (unsigned int fd = first; fd <= end && fd >= first; ++fd)
        close(static_cast<int>(fd));
    return 0;
}

} // extern "C"
