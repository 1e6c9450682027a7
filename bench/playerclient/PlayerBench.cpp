#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/PlayerAnswers.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <sys/stat.h>

// The program's ring-tone player, each sound in a player process of its own:
// how long an Open takes to be answered with the process's start, what the
// tick's Position costs and how long its answer takes to come, and what the
// program's own memory keeps of a chime. Answers come through the event
// loop, which runs while the benchmark waits for them.

namespace {

using Clock = std::chrono::steady_clock;

// Three-second tones, made before anything is measured.
const SoundFixtures& tones() {
    [[maybe_unused]] static const bool made = [] {
        for (const char* ext : {"wav", "mp3", "wma"}) {
            sounds().tone(std::string("tone.") + ext, 3.0);
        }
        return true;
    }();
    return sounds();
}

AnsiString toneName(const std::string& ext) {
    return ansi::fromUtf8((tones().dir() / ("tone." + ext)).string());
}

// The memory that only this process holds, Private_Clean + Private_Dirty,
// and its proportional share of what it shares (PSS), in MB.
double megabytes(const char* field) {
    std::ifstream in("/proc/self/smaps_rollup");
    double kilobytes = 0;
    for (std::string line; std::getline(in, line);) {
        const bool wanted =
            field ? line.rfind(field, 0) == 0
                  : line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0;
        if (wanted) {
            kilobytes += std::stod(line.substr(line.find(':') + 1));
        }
    }
    return kilobytes / 1024;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's first chime in each format, in this order: the mp3 first,
// as the first chime of a program that has run none yet, its player
// process's start included. Memory is read before, and after each format
// has played half a second and been closed.
void BM_FirstChimes(benchmark::State& state) {
    tones();
    malloc_trim(0);
    const double before = megabytes(nullptr);
    state.counters["private_MB_before"] = before;
    state.counters["pss_MB_before"] = megabytes("Pss:");
    for (auto _ : state) {
        ProcessMediaPlayer player(VELMORA_PLAYER, "fakesink sync=true");
        PlayerAnswers answers(player);
        for (const std::string ext : {"mp3", "wav", "wma"}) {
            const auto start = Clock::now();
            if (answers.open(toneName(ext)) != "") {
                state.SkipWithError(("the " + ext + " did not open").c_str());
                return;
            }
            state.counters["first_open_ms_" + ext] = millisecondsSince(start);
            player.Play();
            spinUntil([] { return false; }, 500);
            player.Close();
            spinUntil([&] { return player.allReaped(); }, 10'000);
            const double after = megabytes(nullptr);
            state.counters["private_MB_after_" + ext] = after;
            state.counters["pss_MB_after_" + ext] = megabytes("Pss:");
            state.counters["ratio_" + ext] = after / before;
        }
    }
}
BENCHMARK(BM_FirstChimes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Later Opens of a three-second file, each with its player process's start:
// into a fake output, and through the desktop's automatic output, which
// needs a sound server (run with PULSE_RUNTIME_PATH naming a server's
// runtime folder, as tests/tools/pulse.sh starts one).
void BM_Open(benchmark::State& state, const char* ext, const char* sink) {
    ProcessMediaPlayer player(VELMORA_PLAYER, sink);
    PlayerAnswers answers(player);
    for (auto _ : state) {
        player.Close();
        const auto start = Clock::now();
        if (const std::optional<std::string> answer = answers.open(toneName(ext)); answer != "") {
            state.SkipWithError(answer.value_or("no answer").c_str());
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

// Keeps an mp3 playing: a sound that has ended is opened and played again.
void keepPlaying(ProcessMediaPlayer& player, PlayerAnswers& answers) {
    if (player.over()) {
        answers.open(toneName("mp3"));
        player.Play();
    }
}

// What the tick pays for its reading while an mp3 plays: the last position
// heard, and a request for the next one.
void BM_Position(benchmark::State& state) {
    ProcessMediaPlayer player(VELMORA_PLAYER, "fakesink sync=true");
    PlayerAnswers answers(player);
    for (auto _ : state) {
        state.PauseTiming();
        keepPlaying(player, answers);
        // The last request's answer is in, so that this reading asks anew.
        const std::int32_t last = player.Position();
        spinUntil([&] { return player.Position() != last || player.over(); }, 10'000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(player.Position());
    }
}
// Each reading waits untimed for the one before it to be answered.
BENCHMARK(BM_Position)->Iterations(500)->Unit(benchmark::kMicrosecond);

// How long the answer to a reading takes to come through the event loop,
// which sleeps until the answer wakes it.
void BM_PositionAnswer(benchmark::State& state) {
    ProcessMediaPlayer player(VELMORA_PLAYER, "fakesink sync=true");
    PlayerAnswers answers(player);
    QTimer bound;
    for (auto _ : state) {
        state.PauseTiming();
        keepPlaying(player, answers);
        spinUntil([] { return false; }, 2);
        bound.start(10'000);
        state.ResumeTiming();
        const std::int32_t last = player.Position();
        while (player.Position() == last && !player.over() && bound.isActive()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}
BENCHMARK(BM_PositionAnswer)->Unit(benchmark::kMicrosecond);

// An Open refused by the player process before GStreamer is asked: a FIFO
// named as the ring file.
void BM_OpenRefusesAFifo(benchmark::State& state) {
    const std::filesystem::path fifo = tones().dir() / "管道.wav";
    if (mkfifo(fifo.c_str(), 0644) != 0) {
        state.SkipWithError("cannot make a FIFO");
        return;
    }
    ProcessMediaPlayer player(VELMORA_PLAYER, "fakesink sync=true");
    PlayerAnswers answers(player);
    for (auto _ : state) {
        if (answers.open(ansi::fromUtf8(fifo.string())).value_or("") == "") {
            state.SkipWithError("Open took the FIFO");
            break;
        }
    }
    std::filesystem::remove(fifo);
}
BENCHMARK(BM_OpenRefusesAFifo)->Unit(benchmark::kMillisecond);

} // namespace
