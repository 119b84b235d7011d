// Frames per second through the local push frame reader: many small frames in one read, and
// frames of 64 KiB fed one read each.
#include "services/localpush/klocalpushframe.h"

#include <benchmark/benchmark.h>

namespace {

const int smallFramesPerRead = 1000;
const int smallPayloadBytes = 64;
const int largePayloadBytes = 64 * 1024;

void smallFramesInOneRead(benchmark::State &state)
{
    QByteArray read;
    for (int frame = 0; frame < smallFramesPerRead; ++frame)
        read += KLocalPushFrame::encode(QByteArray(smallPayloadBytes, char('a' + frame % 26)));
    KLocalPushFrame reader(false, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.feed(read));
    state.counters["frames/s"] = benchmark::Counter(
        double(state.iterations()) * smallFramesPerRead, benchmark::Counter::kIsRate);
}

void largeFrames(benchmark::State &state)
{
    const QByteArray read = KLocalPushFrame::encode(QByteArray(largePayloadBytes, 'x'));
    KLocalPushFrame reader(false, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.feed(read));
    state.counters["frames/s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(smallFramesInOneRead);
BENCHMARK(largeFrames);
BENCHMARK_MAIN();
