// run and connect_port are real-time safe: in a child process that counts
// every heap call and then allows itself no system call but read and write
// (seccomp strict mode, which kills on any other), the plug-in runs blocks of
// every size with its controls changing and ports moving between runs.
#include "Lv2Bundle.h"
#include "Lv2Rig.h"

#include <gtest/gtest.h>

#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <vector>

// Every heap call of the process goes through here; glibc's own functions do the work.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<bool> watching{false};
std::atomic<int> heapCalls{0};
void note()
{
    if (watching.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    note();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size)
{
    note();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    if (p)
        note();
    __libc_free(p);
}

namespace {

struct Step {
    float controls[3];
    uint32_t frames;
    int offset;
};

std::vector<Step> steps(int frames)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Step> out;
    for (int done = 0; done < frames;) {
        const int n = std::min<int>(frames - done, static_cast<int>(rng() % 4097));
        out.push_back(Step{{unit(rng), unit(rng), unit(rng)}, static_cast<uint32_t>(n), done});
        done += n;
    }
    return out;
}

// The child's work once confined; returns the heap calls seen meanwhile.
int confinedRuns(Lv2Instance& plugin, const Lv2Variant& variant, ReferenceModel::Buffers& in,
                 ReferenceModel::Buffers& out, const std::vector<Step>& plan)
{
    float controls[3] = {};
    watching = true;
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
        return -1;
    for (const Step& s : plan) {
        for (uint32_t p = 0; p < 3; ++p) {
            controls[p] = s.controls[p];
            plugin.connect(p, &controls[p]);
        }
        for (int ch = 0; ch < variant.channels; ++ch) {
            const auto c = static_cast<size_t>(ch);
            plugin.connect(kFirstInputPort + static_cast<uint32_t>(ch), in[c].data() + s.offset);
            plugin.connect(kFirstInputPort + static_cast<uint32_t>(variant.channels + ch), out[c].data() + s.offset);
        }
        plugin.run(s.frames);
    }
    return heapCalls.load();
}

// The child: everything is set up, confined, run, reported, and the child ends
// without leaving this frame, as nothing may be freed once confined.
[[noreturn]] void childRuns(const Lv2Variant& variant, int resultPipe)
{
    Lv2Bundle bundle(variant.bundle);
    Lv2Instance plugin(bundle.descriptor(0), 44100.0, bundle.path());
    const std::vector<Step> plan = steps(300000);
    ReferenceModel::Buffers in = noiseSignal(variant.channels, 300000, 5);
    ReferenceModel::Buffers out = constantSignal(variant.channels, 300000, 0.0f);
    int result = -2;
    if (plugin.valid()) {
        plugin.activate();
        result = confinedRuns(plugin, variant, in, out, plan);
        // A plan that wrote nothing proves nothing.
        if (result == 0 && out[0][299999] == 0.0f)
            result = -5;
    }
    // Strict mode allows write and exit, not exit_group.
    if (write(resultPipe, &result, sizeof result) != sizeof result)
        syscall(SYS_exit, 1);
    syscall(SYS_exit, 0);
    __builtin_unreachable();
}

// Runs the plan in a child; the report says what went wrong, empty when nothing did.
std::string runInChild(const Lv2Variant& variant)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        childRuns(variant, fds[1]);
    }
    close(fds[1]);
    int heap = -4;
    const ssize_t got = read(fds[0], &heap, sizeof heap);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (SIGKILL: a system call)";
    if (got != sizeof heap || heap < 0)
        return "the child could not run the plan (" + std::to_string(heap) + ")";
    if (heap != 0)
        return std::to_string(heap) + " heap calls while running";
    return "";
}

TEST(Lv2RealTimeTest, RunMakesNoSystemCallAndNoHeapCall)
{
    for (const Lv2Variant& variant : {kStereoVariant, kMonoVariant})
        EXPECT_EQ(runInChild(variant), "") << variant.bundle;
}

} // namespace
