// Runs every benchmark and prints one table: name, time per iteration, and the
// figures each benchmark reports (ns per update, bytes per object, ...).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rows are held back until Finalize, because the column widths depend on the longest name and time
// of the whole run.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    // Returning true lets the run go on; the library's usual lines about the machine are left out.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.error_occurred) {
                // A run ended by SkipWithError has no usable time, so its message takes the place
                // of the figures.
                rows_.push_back({r.benchmark_name(), "error", r.error_message});
                continue;
            }
            char time[64];
            std::snprintf(time, sizeof time, "%.3f %s", r.GetAdjustedRealTime(),
                          benchmark::GetTimeUnitString(r.time_unit));
            std::string figures;
            // Counters come sorted by name and are joined by two spaces, as in max_ms=9.1
            // median_ms=4.25.
            for (const auto& [name, c] : r.counters) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "%s%s=%.4g", figures.empty() ? "" : "  ", name.c_str(),
                              static_cast<double>(c));
                figures += buf;
            }
            rows_.push_back({r.benchmark_name(), time, figures});
        }
    }
    void Finalize() override {
        // The lengths of the two headings, below which no column may shrink.
        size_t w0 = 9, w1 = 4;
        for (auto& row : rows_) w0 = std::max(w0, row[0].size()), w1 = std::max(w1, row[1].size());
        std::printf("%-*s  %*s  %s\n", int(w0), "benchmark", int(w1), "time", "figures");
        std::printf("%s\n", std::string(w0 + w1 + 40, '-').c_str());
        for (auto& row : rows_)
            std::printf("%-*s  %*s  %s\n", int(w0), row[0].c_str(), int(w1), row[1].c_str(), row[2].c_str());
    }

private:
    std::vector<std::array<std::string, 3>> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the library's own flags out of argv, so anything left is
    // unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
