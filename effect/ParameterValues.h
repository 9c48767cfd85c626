// The three parameter values, exactly as a host or an editor delivered them.
// Any thread writes them and the audio thread reads them, each whole: relaxed
// atomic floats. The parameter table's rows name the member each index
// reaches, so that every format and the engine share one map.
#pragma once

#include <atomic>
#include <cstdint>

struct ParameterValues {
    // At the table's defaults.
    ParameterValues() noexcept;

    // The value a parameter index reaches; null for an index outside the table.
    std::atomic<float>* slot(int32_t index) noexcept;
    const std::atomic<float>* slot(int32_t index) const noexcept;

    std::atomic<float> leap;
    std::atomic<float> polarize;
    std::atomic<float> implode;
};
