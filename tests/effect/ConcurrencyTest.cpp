// setParameter from one thread while another processes, as hosts do with
// automation. Run under ThreadSanitizer too (scripts/test-tsan.sh).
#include "EffectFixture.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace {
constexpr float kPolarizeValues[] = {0.0f, 0.25f, 0.5f, 0.8f, 1.0f};
}

TEST_F(EffectTest, ParametersChangeSafelyWhileProcessing)
{
    std::atomic<bool> done{false};
    std::thread automation([&] {
        std::mt19937 rng(3);
        while (!done.load()) {
            set(1, kPolarizeValues[rng() % std::size(kPolarizeValues)]);
            set(0, static_cast<float>(rng() % 100) / 100.0f);
            set(2, static_cast<float>(rng() % 50) / 100.0f);  // implode stays off
            (void)get(rng() % 3);
        }
    });

    std::vector<float> gains{1.0f};
    for (float p : kPolarizeValues)
        gains.push_back(static_cast<float>((0.5 - p) * 2.0));
    std::mt19937 rng(9);
    std::vector<std::vector<float>> in(kExpected.channels, std::vector<float>(512)), out = in;
    std::vector<float*> ip, op;
    for (int ch = 0; ch < kExpected.channels; ++ch) {
        ip.push_back(in[ch].data());
        op.push_back(out[ch].data());
    }
    int bad = 0;
    for (int block = 0; block < 400 && bad == 0; ++block) {
        for (auto& channel : in)
            for (float& s : channel)
                s = static_cast<float>(rng() % 2000) / 1000.0f - 1.0f;
        const int frames = 1 + static_cast<int>(rng() % 512);
        effect->processReplacing(effect, ip.data(), op.data(), frames);
        for (int ch = 0; ch < kExpected.channels; ++ch)
            for (int i = 0; i < frames; ++i) {
                bool explained = false;
                for (float g : gains)
                    explained = explained || out[ch][i] == g * in[ch][i];
                bad += !explained;
            }
    }
    done = true;
    automation.join();
    EXPECT_EQ(bad, 0) << "output samples that no polarize value that was set explains";
}
