#pragma once
// Passes every run to the console and keeps each benchmark's time per
// iteration in milliseconds (CPU or wall time as chosen; wall time for runs
// timed in real time): the median when repetitions are run, else the
// single run. The summaries that print ratios read their figures from here.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianTimeReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Wall };
    explicit MedianTimeReporter(Clock clock = Clock::Cpu) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            // A run timed in real time (UseRealTime, as work spread over
            // threads must be) keeps its wall time whatever the clock.
            const bool wall = clock_ == Clock::Wall || run.run_name.time_type == "real_time";
            const double time = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            const double ms = time * Scale(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") times_[name] = ms;
            } else if (run.repetitions <= 1) {
                times_[name] = ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run.
    double Find(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }
    bool Empty() const { return times_.empty(); }

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1.0;
            case benchmark::kSecond: return 1e3;
        }
        return 1.0;
    }

    Clock clock_;
    std::map<std::string, double> times_;
};
