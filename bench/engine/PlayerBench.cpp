#include "engine/EMCIDeviceError.h"
#include "engine/GstMediaPlayer.h"
#include "tests/support/SoundFixtures.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Three-second tones, made before anything is measured.
const SoundFixtures& sounds() {
    static const SoundFixtures fixtures;
    [[maybe_unused]] static const bool made = [] {
        for (const char* ext : {"wav", "mp3", "wma"}) {
            fixtures.tone(std::string("tone.") + ext, 3.0);
        }
        return true;
    }();
    return fixtures;
}

AnsiString toneName(const std::string& ext) {
    return ansi::fromUtf8((sounds().dir() / ("tone." + ext)).string());
}

// The memory that only this process holds: Private_Clean + Private_Dirty, in MB.
double privateMegabytes() {
    std::ifstream in("/proc/self/smaps_rollup");
    double kilobytes = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            kilobytes += std::stod(line.substr(line.find(':') + 1));
        }
    }
    return kilobytes / 1024;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's first chime in each format, in this order: the mp3 first, as
// the first chime of a program that has not loaded GStreamer yet. GStreamer
// is started on its own first, so that each first Open shows what its format
// adds (its plug-ins). Memory is read before GStreamer starts, after each
// format has played half a second and been closed, and after the free heap
// has been given back with malloc_trim.
void BM_FirstChimes(benchmark::State& state) {
    sounds();
    malloc_trim(0);
    const double before = privateMegabytes();
    state.counters["private_MB_before"] = before;
    for (auto _ : state) {
        const auto init = Clock::now();
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            state.SkipWithError("GStreamer does not start");
            return;
        }
        state.counters["gst_init_ms"] = millisecondsSince(init);
        GstMediaPlayer player("fakesink sync=true");
        for (const std::string ext : {"mp3", "wav", "wma"}) {
            player.FileName = toneName(ext);
            const auto start = Clock::now();
            player.Open();
            state.counters["first_open_ms_" + ext] = millisecondsSince(start);
            player.Play();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            player.Close();
            const double closed = privateMegabytes();
            malloc_trim(0);
            const double trimmed = privateMegabytes();
            state.counters["private_MB_after_" + ext] = closed;
            state.counters["private_MB_trimmed_" + ext] = trimmed;
            state.counters["ratio_trimmed_" + ext] = trimmed / before;
        }
    }
}
BENCHMARK(BM_FirstChimes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Later Opens of a three-second file, GStreamer and its decoders loaded:
// into a fake output, and through the desktop's automatic output, which
// needs a sound server (run with PULSE_RUNTIME_PATH naming a server's
// runtime folder, as tests/tools/pulse.sh starts one).
void BM_Open(benchmark::State& state, const char* ext, const char* sink) {
    GstMediaPlayer player(sink);
    player.FileName = toneName(ext);
    for (auto _ : state) {
        player.Close();
        const auto start = Clock::now();
        try {
            player.Open();
        } catch (const EMCIDeviceError& e) {
            state.SkipWithError(ansi::toUtf8(e.what()).c_str());
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000);
    }
}
BENCHMARK_CAPTURE(BM_Open, wav, "wav", "fakesink sync=true")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, mp3, "mp3", "fakesink sync=true")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, wma, "wma", "fakesink sync=true")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, wav_automatic_output, "wav", "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, mp3_automatic_output, "mp3", "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An Open refused before GStreamer is asked: a FIFO named as the ring file.
void BM_OpenRefusesAFifo(benchmark::State& state) {
    const std::filesystem::path fifo = sounds().dir() / "管道.wav";
    if (mkfifo(fifo.c_str(), 0644) != 0) {
        state.SkipWithError("cannot make a FIFO");
        return;
    }
    GstMediaPlayer player("fakesink sync=true");
    player.FileName = ansi::fromUtf8(fifo.string());
    for (auto _ : state) {
        try {
            player.Open();
            state.SkipWithError("Open took the FIFO");
            break;
        } catch (const EMCIDeviceError&) {
        }
    }
    std::filesystem::remove(fifo);
}
BENCHMARK(BM_OpenRefusesAFifo)->Unit(benchmark::kMicrosecond);

} // namespace
