// Log lines: dropped by the level, printed with the full prefix to an
// appender that discards, and printed to a file; spdlog 1.10 is the reference.

#include "pair.h"

#include "vx/log/GLog.h"
#include "vx/log/pp.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace {

// spdlog's pattern with the same columns as the console's prefix: level,
// wall clock with microseconds, thread.
const char* const kPattern = "[%L] [%T.%f] [%t] %v";

// Formats each line as a sink would, then drops it.
class FormatAndDiscardSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    // base_sink<std::mutex> calls this under its lock. The line is formatted into a local buffer
    // with the logger's pattern, which reference_logger sets to kPattern. DoNotOptimize and
    // ClobberMemory keep the formatting from being removed, and the buffer is then dropped, so the
    // time covers prefix and text formatting only.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
    }
    // The sink holds nothing, so a flush has nothing to do.
    void flush_() override {}
};

// The level is debug, so the info lines in the printed benchmarks pass and the trace lines in the
// dropped benchmarks are refused by the level check. This matches quiet_log's default level on our
// side.
std::shared_ptr<spdlog::logger> reference_logger(spdlog::sink_ptr sink) {
    auto logger = std::make_shared<spdlog::logger>("reference", std::move(sink));
    logger->set_pattern(kPattern);
    logger->set_level(spdlog::level::debug);
    return logger;
}

// The console's columns (counter, level, wall clock in microseconds, thread),
// each line built in a buffer of the appender's own.
class PrefixedAppender : public vx::log::LogAppender {
public:
    // The appender is registered with the log at construction and removed by the destructor, so it
    // receives lines only while the benchmark's local object lives. CONTROL_CONSOLE is the control
    // passed to append_trailler, which builds the prefix.
    PrefixedAppender() {
        logConfig.logControl = vx::log::CONTROL_CONSOLE;
        vx::log::add_log_appender(this);
    }
    ~PrefixedAppender() override { vx::log::remove_log_appender(this); }

protected:
    // The one member string is cleared and reused, so after the first line its capacity stays and
    // a line of the same length needs no new allocation. The returned reference is valid only
    // until the next build.
    const std::string& build(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) {
        line.clear();
        vx::log::append_trailler(line, counter, level, logConfig.logControl);
        line += text;
        line += '\n';
        return line;
    }

private:
    std::string line;
};

class DiscardAppender : public PrefixedAppender {
public:
    // Builds the full line, then discards it, which mirrors FormatAndDiscardSink on the reference
    // side.
    void log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) override {
        benchmark::DoNotOptimize(build(counter, level, text).data());
        benchmark::ClobberMemory();
    }
};

class FileAppender : public PrefixedAppender {
public:
    explicit FileAppender(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}
    ~FileAppender() override { std::fclose(file); }
    // Writes go through stdio's buffer and are never flushed here; what is still buffered is
    // written out by fclose in the destructor.
    void log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) override {
        const std::string& line = build(counter, level, text);
        std::fwrite(line.data(), 1, line.size(), file);
    }

private:
    std::FILE* file;
};

std::string temp_file(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// quiet_log leaves the level at debug, so both sides' trace calls are dropped. The batch of 1000
// calls is measured for the cost of the level check and the argument passing.
void DroppedLine_OneInt(benchmark::State& state) {
    vx::bench::quiet_log();
    auto reference = reference_logger(std::make_shared<FormatAndDiscardSink>());
    vx::bench::run_pair(
        state, 1000, [](int i) { vx::pp_trace("x=$", i); }, [&](int i) { reference->trace("x={}", i); });
}
BENCHMARK(DroppedLine_OneInt);

void DroppedLine_IntDoubleString(benchmark::State& state) {
    vx::bench::quiet_log();
    auto reference = reference_logger(std::make_shared<FormatAndDiscardSink>());
    const std::string text = "some text";
    const double d = 2.5;
    vx::bench::run_pair(
        state, 1000, [&](int i) { vx::pp_trace("i=$ d=$ s=$", i, d, text); },
        [&](int i) { reference->trace("i={} d={} s={}", i, d, text); });
}
BENCHMARK(DroppedLine_IntDoubleString);

// Info passes the debug level, and quiet_log turns the console off, so on our side only this
// DiscardAppender formats each line.
void PrintedLine_Discarded(benchmark::State& state) {
    vx::bench::quiet_log();
    DiscardAppender appender;
    auto reference = reference_logger(std::make_shared<FormatAndDiscardSink>());
    vx::bench::run_pair(
        state, 100, [](int i) { vx::pp_info("x=$", i); }, [&](int i) { reference->info("x={}", i); });
}
BENCHMARK(PrintedLine_Discarded);

void PrintedLine_File(benchmark::State& state) {
    vx::bench::quiet_log();
    // Both files are opened for writing and truncated, so each run starts from empty files; the
    // true argument to basic_file_sink_mt truncates the reference's file.
    FileAppender appender(temp_file("vx_bench_log.txt"));
    auto reference =
        reference_logger(std::make_shared<spdlog::sinks::basic_file_sink_mt>(temp_file("vx_bench_spdlog.txt"), true));
    vx::bench::run_pair(
        state, 100, [](int i) { vx::pp_info("x=$", i); }, [&](int i) { reference->info("x={}", i); });
}
BENCHMARK(PrintedLine_File);

}  // namespace
