#pragma once
// A paired measurement: in every benchmark iteration a batch of the
// framework's calls and a batch of the reference's calls run one after the
// other, each timed on its own, the order changing from one iteration to the
// next. Alternating in the same iteration lets both see the same machine
// load, so their ratio holds on a busy machine too.
// Reported as counters: ns per call of each and their ratio (ours / reference).

#include "vx/log/GLogConfigure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace vx::bench {

/// The log configured as a program configures it, at `level`, with the
/// console appender disabled: each benchmark registers what it measures.
inline void quiet_log(vx::log::LOG_LEVEL level = vx::log::LEVEL_DEBUG) {
    if (!vx::log::is_configured()) {
        vx::log::configure();
    }
    vx::log::consoleLogger.set_enabled(false);
    vx::log::set_log_level(level);
}

template <typename Ours, typename Reference>
void run_pair(benchmark::State& state, int batch, Ours ours, Reference reference) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration referenceTime{};
    long long calls = 0;
    bool oursFirst = true;
    const auto time_batch = [batch](auto& call) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            call(i);
        }
        return Clock::now() - start;
    };
    for (auto _ : state) {
        // The side that runs second finds caches and branch history the
        // first has just warmed: each side goes first in every other iteration.
        if (oursFirst) {
            oursTime += time_batch(ours);
            referenceTime += time_batch(reference);
        } else {
            referenceTime += time_batch(reference);
            oursTime += time_batch(ours);
        }
        oursFirst = !oursFirst;
        calls += batch;
    }
    const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / static_cast<double>(calls);
    const double referenceNs =
        std::chrono::duration<double, std::nano>(referenceTime).count() / static_cast<double>(calls);
    state.counters["ours_ns"] = oursNs;
    state.counters["ref_ns"] = referenceNs;
    state.counters["ratio"] = referenceNs > 0 ? oursNs / referenceNs : 0;
}

/// The median of `values`; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// A paired measurement of calls too slow to batch: one call of each side
/// per iteration, the order changing from one iteration to the next, with
/// `between` run untimed before each pair (to clear what a call left
/// behind). Reported as medians, so that a pair hit by a burst of load
/// elsewhere does not move the figure: ns of each side (`ours_ns`, `ref_ns`),
/// of the two sides' difference in the same iteration (`diff_ns`), and the
/// ratio of the two medians.
template <typename Ours, typename Reference, typename Between>
void run_pair_median(benchmark::State& state, Ours ours, Reference reference, Between between) {
    using Clock = std::chrono::steady_clock;
    const auto time_call = [](auto& call) {
        const auto start = Clock::now();
        call();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    std::vector<double> oursNs;
    std::vector<double> referenceNs;
    std::vector<double> differenceNs;
    bool oursFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        between();
        state.ResumeTiming();
        double oursTime = 0;
        double referenceTime = 0;
        if (oursFirst) {
            oursTime = time_call(ours);
            referenceTime = time_call(reference);
        } else {
            referenceTime = time_call(reference);
            oursTime = time_call(ours);
        }
        oursFirst = !oursFirst;
        oursNs.push_back(oursTime);
        referenceNs.push_back(referenceTime);
        differenceNs.push_back(oursTime - referenceTime);
    }
    const double oursMedian = median(oursNs);
    const double referenceMedian = median(referenceNs);
    state.counters["ours_ns"] = oursMedian;
    state.counters["ref_ns"] = referenceMedian;
    state.counters["diff_ns"] = median(differenceNs);
    state.counters["ratio"] = referenceMedian > 0 ? oursMedian / referenceMedian : 0;
}

}  // namespace vx::bench
