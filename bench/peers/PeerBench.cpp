// Flickwise beside real LV2 plug-ins from Debian, in one process: swh's
// Inverter (out = -in, two instances for stereo), x42's stereoroute (mid/side)
// and the LV2 example amplifier (two instances), against the shipped LV2 and
// Linux VST 2 libraries of the stereo build in every setting. Subjects take
// turns batch by batch on one core, each on buffers of its own refilled before
// each batch; the empty batch's time is taken off, and each subject's cost is
// the lower quartile of its repetitions (see lowerQuartile); before each sweep
// over the block sizes the core is the one of those the process may use where
// a short probe runs fastest. Then one line per goal.
#include "Subject.h"
#include "bench/timing/StereoTiming.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Three sweeps over the block sizes, each with a third of the repetitions, so
// that a burst of other work on the machine meets one sweep's figures of a
// block size, not all of them; within a sweep a block size keeps its turn, as
// a host keeps its block size.
constexpr int kSweeps = 3;
constexpr int kRepetitionsPerSweep = 15;
constexpr int kRepetitions = kSweeps * kRepetitionsPerSweep;
constexpr int kShownBlocks[] = {32, 64, 128, 512, 4096};
// The goals hold at every block size; these fill the gaps between the shown ones.
constexpr int kBlocks[] = {32, 48, 64, 100, 128, 256, 512, 1000, 2048, 4096};
// The per-call cost is fitted over the blocks up to this.
constexpr int kFitUpTo = 512;
constexpr double kMaxIntercept = 12.0;

struct Setting {
    float leap, implode;
};
constexpr Setting kSettings[] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.1f, 0.0f}, {0.1f, 1.0f},
                                 {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
constexpr float kPolarize = 0.8f;
constexpr int kSettingCount = static_cast<int>(std::size(kSettings));
constexpr const char* kBuilds[] = {"LV2", "VST 2"};

enum Peer { inverter, stereoroute, amp, kPeerCount };
const char* const kPeerNames[] = {"swh Inverter pair", "x42 stereoroute", "LV2 example amp pair"};

struct Subjects {
    std::vector<std::unique_ptr<Subject>> all;
    int peer[kPeerCount];
    int flickwise[2][kSettingCount]; // by build, by setting
};

std::string settingName(const Setting& s)
{
    char text[40];
    std::snprintf(text, sizeof text, "leap %.1f fold %s", s.leap, s.implode > 0.5f ? "on " : "off");
    return text;
}

bool load(Subjects& s)
{
    std::string error;
    auto add = [&](std::unique_ptr<Subject> subject) {
        if (!subject) {
            std::fprintf(stderr, "bench_peers: %s\n", error.c_str());
            return -1;
        }
        s.all.push_back(std::move(subject));
        return static_cast<int>(s.all.size()) - 1;
    };
    s.peer[inverter] = add(makeLv2Subject(kPeerNames[inverter], "/usr/lib/lv2/inv-swh.lv2/plugin-linux.so",
                                          "http://plugin.org.uk/swh-plugins/inv", {}, true, error));
    s.peer[stereoroute] = add(makeLv2Subject(kPeerNames[stereoroute], "/usr/lib/lv2/stereoroute.lv2/stereoroute.so",
                                             "http://gareus.org/oss/lv2/stereoroute", {{0, 7.0f}}, false, error));
    s.peer[amp] = add(makeLv2Subject(kPeerNames[amp], "/usr/lib/lv2/eg-amp.lv2/amp.so",
                                     "http://lv2plug.in/plugins/eg-amp", {{0, -6.0f}}, true, error));
    const std::string lv2 = FW_LV2_DIST_DIR, vst = FW_VST_DIST_DIR;
    for (int k = 0; k < kSettingCount; ++k) {
        const Setting& setting = kSettings[k];
        s.flickwise[0][k] = add(
            makeLv2Subject("LV2 " + settingName(setting), lv2 + "/flickwise_stereo.lv2/flickwise.so",
                           "http://www.grimbolt.example/plugins/flickwise/stereo",
                           {{0, setting.leap}, {1, kPolarize}, {2, setting.implode}}, false, error));
        const float parameters[3] = {setting.leap, kPolarize, setting.implode};
        s.flickwise[1][k] = add(
            makeVstSubject("VST 2 " + settingName(setting), vst + "/flickwise_stereo.so", parameters, error));
    }
    for (const auto& subject : s.all)
        if (!subject)
            return false;
    return std::none_of(std::begin(s.peer), std::end(s.peer), [](int i) { return i < 0; }) &&
           std::none_of(&s.flickwise[0][0], &s.flickwise[0][0] + 2 * kSettingCount, [](int i) { return i < 0; });
}

// The lower quartile: the cost of a subject's least disturbed repetitions. On a
// machine shared with other work, other work on the same physical core slows
// float-heavy code more than code that waits on memory, so paired ratios would
// still lean on the disturbance; each subject's own undisturbed cost does not.
double lowerQuartile(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 4, v.end());
    return v[v.size() / 4];
}

__attribute__((noinline)) void nothing(int) { asm volatile(""); }

// ns per frame of every subject, repetition by repetition, at one block size and layout.
struct Run {
    std::vector<std::vector<double>> perFrame; // [subject][repetition]
    double ns(int subject) const { return lowerQuartile(perFrame[subject]); }
    double ratio(int subject, int to) const { return ns(subject) / ns(to); }
};

// A batch: one subject's buffers refilled, then passes calls over them, timed.
// Passes keep the in-place signal from decaying into subnormals (the amplifier
// and stereoroute halve it) and each batch long enough to time.
void measure(Subjects& s, int block, Layout layout, int sweep, Run& run)
{
    const int passes = std::clamp(4096 / block, 1, 16);
    const int rounds = std::max(1, 65536 / (passes * block));
    for (auto& subject : s.all)
        subject->useLayout(layout);
    if (run.perFrame.empty())
        run.perFrame.assign(s.all.size(), std::vector<double>(kRepetitions));
    using Clock = std::chrono::steady_clock;
    for (int rep = sweep * kRepetitionsPerSweep; rep < (sweep + 1) * kRepetitionsPerSweep; ++rep) {
        std::vector<double> total(s.all.size(), 0.0);
        double empty = 0.0;
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k <= s.all.size(); ++k) {
                Subject* subject = k < s.all.size() ? s.all[k].get() : nullptr;
                if (subject)
                    subject->refill();
                const auto start = Clock::now();
                for (int p = 0; p < passes; ++p)
                    subject ? subject->process(block) : nothing(block);
                const double took = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
                (subject ? total[k] : empty) += took;
            }
        }
        const double frames = static_cast<double>(rounds) * passes * block;
        for (size_t k = 0; k < s.all.size(); ++k)
            run.perFrame[k][rep] = std::max(total[k] - empty, 0.0) / frames;
    }
}

// Least squares of ns per call against frames: the intercept is the fixed cost of a call.
double intercept(const std::vector<std::pair<int, double>>& callCost)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : callCost) {
        n += 1;
        sx += x;
        sy += y;
        sxx += static_cast<double>(x) * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return (sy - slope * sx) / n;
}

void pinTo(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// A few batches of the float-heaviest subject, the kind of work that other
// work on the same physical core slows down most; its best time.
double probeCore(Subject& heaviest)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    for (int attempt = 0; attempt < 8; ++attempt) {
        heaviest.refill();
        const auto start = Clock::now();
        for (int p = 0; p < 4; ++p)
            heaviest.process(512);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// On the core of those this process may use where the probe runs fastest: on
// a machine shared with other work (a virtual one whose cores share physical
// ones with other guests), the least disturbed one at the time. Every subject
// runs there until the next choice.
int pinToQuietestCore(Subject& heaviest)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        const int cpu = sched_getcpu();
        pinTo(cpu < 0 ? 0 : cpu);
        return cpu;
    }
    int quietest = -1;
    double fastest = 1e30;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            pinTo(cpu);
            const double took = probeCore(heaviest);
            if (took < fastest) {
                fastest = took;
                quietest = cpu;
            }
        }
    pinTo(quietest);
    return quietest;
}

struct Worst {
    double ratio = 0;
    std::string where;
    void note(double r, const std::string& at)
    {
        if (r > ratio) {
            ratio = r;
            where = at;
        }
    }
};

} // namespace

int main()
{
    Subjects s;
    if (!load(s))
        return 1;
    Subject& heaviest = *s.all[s.flickwise[0][1]];
    heaviest.useLayout(Layout::inPlace);
    std::printf("stereo processing, ns per frame: the lower quartile of %d repetitions in %d sweeps, subjects "
                "alternating batch by batch on one core, before each sweep the one of those this process may use "
                "where a probe runs fastest; ratios of those figures (polarize %.1f, noise in -1..1)\n",
                kRepetitions, kSweeps, kPolarize);
    const Layout layouts[] = {Layout::separate, Layout::inPlace};
    const char* const layoutNames[] = {"separate", "in place"};
    Worst worst[2]; // by build: against the Inverter pair or stereoroute
    double foldRatio[2][2] = {}; // by build, by layout, at 512
    std::vector<std::pair<int, double>> callCost[2][2][kSettingCount]; // build, layout, setting
    std::vector<std::pair<int, double>> peerCost[2][kPeerCount];
    Run runs[2][std::size(kBlocks)];
    std::printf("cores:");
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        std::printf(" %d", pinToQuietestCore(heaviest));
        // Untimed: the first block measured on a core would otherwise also pay
        // for caches, predictors and the core's clock coming up to speed.
        Run warmUp;
        measure(s, kBlocks[0], Layout::separate, 0, warmUp);
        for (int l = 0; l < 2; ++l)
            for (size_t i = 0; i < std::size(kBlocks); ++i)
                measure(s, kBlocks[i], layouts[l], sweep, runs[l][i]);
    }
    std::printf("\n");
    for (int l = 0; l < 2; ++l)
        for (size_t i = 0; i < std::size(kBlocks); ++i) {
            const int block = kBlocks[i];
            const Run& run = runs[l][i];
            const bool shown = std::find(std::begin(kShownBlocks), std::end(kShownBlocks), block) !=
                               std::end(kShownBlocks);
            if (shown) {
                std::printf("\n%s buffers, %d frames:", layoutNames[l], block);
                for (int p = 0; p < kPeerCount; ++p)
                    std::printf("  %s %.3f", kPeerNames[p], run.ns(s.peer[p]));
                std::printf("\n  %-28s %8s %9s %9s %9s %9s\n", "Flickwise", "ns/frame", "x Inv", "x route", "x amp",
                            "cpu@48k");
            }
            for (int p = 0; p < kPeerCount; ++p)
                if (block <= kFitUpTo)
                    peerCost[l][p].push_back({block, run.ns(s.peer[p]) * block});
            for (int b = 0; b < 2; ++b)
                for (int k = 0; k < kSettingCount; ++k) {
                    const int subject = s.flickwise[b][k];
                    const double toInverter = run.ratio(subject, s.peer[inverter]);
                    const double toRoute = run.ratio(subject, s.peer[stereoroute]);
                    const std::string at = std::string(layoutNames[l]) + ", " + std::to_string(block) + " frames, " +
                                           settingName(kSettings[k]);
                    worst[b].note(toInverter, at + " vs Inverter pair");
                    worst[b].note(toRoute, at + " vs stereoroute");
                    if (block <= kFitUpTo)
                        callCost[b][l][k].push_back({block, run.ns(subject) * block});
                    if (shown)
                        std::printf("  %-28s %8.3f %9.2f %9.2f %9.2f %8.4f%%\n", s.all[subject]->name.c_str(),
                                    run.ns(subject), toInverter, toRoute, run.ratio(subject, s.peer[amp]),
                                    cpuPercentAt48k(run.ns(subject)));
                }
            if (block == 512)
                for (int b = 0; b < 2; ++b)
                    foldRatio[b][l] = run.ratio(s.flickwise[b][1], s.flickwise[b][0]);
        }
    std::printf("\nfixed cost per call (intercept of ns per call against frames, %d to %d frames):\n", kBlocks[0],
                kFitUpTo);
    for (int p = 0; p < kPeerCount; ++p)
        std::printf("  %-22s %6.1f ns separate %6.1f ns in place\n", kPeerNames[p], intercept(peerCost[0][p]),
                    intercept(peerCost[1][p]));
    double worstIntercept[2] = {-1e9, -1e9};
    std::string worstInterceptAt[2];
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < kSettingCount; ++k) {
            const double a = intercept(callCost[b][0][k]), c = intercept(callCost[b][1][k]);
            std::printf("  %-5s %-16s %6.1f ns separate %6.1f ns in place\n", kBuilds[b],
                        settingName(kSettings[k]).c_str(), a, c);
            for (int l = 0; l < 2; ++l) {
                const double v = l == 0 ? a : c;
                if (v > worstIntercept[b]) {
                    worstIntercept[b] = v;
                    worstInterceptAt[b] = settingName(kSettings[k]) + ", " + layoutNames[l];
                }
            }
        }
    std::printf("\ngoals:\n");
    for (int b = 0; b < 2; ++b)
        std::printf("  %-5s every setting at most the Inverter pair and stereoroute, 32 to 4096 frames, both layouts: "
                    "%s (worst %.2fx: %s)\n",
                    kBuilds[b], worst[b].ratio <= 1.0 ? "holds" : "FAILS", worst[b].ratio, worst[b].where.c_str());
    for (int b = 0; b < 2; ++b) {
        const double r = std::max(foldRatio[b][0], foldRatio[b][1]);
        std::printf("  %-5s leap 0 with the fold at most 2x leap 0 without, 512 frames: %s (%.2fx separate, %.2fx in "
                    "place)\n",
                    kBuilds[b], r <= 2.0 ? "holds" : "FAILS", foldRatio[b][0], foldRatio[b][1]);
    }
    for (int b = 0; b < 2; ++b)
        std::printf("  %-5s fixed cost per call at most %.0f ns: %s (worst %.1f ns: %s)\n", kBuilds[b], kMaxIntercept,
                    worstIntercept[b] <= kMaxIntercept ? "holds" : "FAILS", worstIntercept[b],
                    worstInterceptAt[b].c_str());
    return 0;
}
