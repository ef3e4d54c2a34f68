// A full newer-family log downloaded through the facade from the emulator behind a pseudo-terminal: the
// dive list and every profile. Reports the bytes that crossed the line against the bytes of the
// instrument's log that the download needed, and the transactions it took.
#include "Common/SDK/DiveComputer/DiveComputer.h"
#include "Common/SDK/DiveComputer/NemboSeries/persRingLogger.h"

#include "NemboPtyInstrument.h"
#include "NemboRingBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int kPort = 121;
constexpr std::uint8_t kModel = 14;

// Dives of 150 samples until the ring holds no further one: the instrument's log filled to the brim.
NemboTest::NemboRingBuilder fullLog(std::size_t &dives)
{
    NemboTest::NemboRingBuilder builder(kModel);
    builder.serialNumber(0x04030201);
    builder.diveHistory(4000, 1000, 0);
    std::vector<NemboTest::Sample> samples;
    for (std::uint16_t s = 0; s < 150; ++s)
        samples.push_back({static_cast<std::uint16_t>(s * 10), static_cast<std::uint16_t>(800 - s),
                           static_cast<std::int8_t>(s % 20)});
    constexpr std::size_t kDiveBytes = 80 + 5 * 150;
    for (dives = 0; builder.freeSpace() > kDiveBytes; ++dives) {
        std::vector<std::uint8_t> header(53, 0);
        header[24 - 5] = 10;             // sample interval
        header[22 - 5] = 1 + dives % 12; // month
        header[23 - 5] = 1 + dives % 28; // day
        header[26 - 5] = 1;              // series number
        builder.beginEntry();
        builder.headerBlock(header);
        builder.sampleBlock(0, samples);
        builder.endEntry();
    }
    return builder;
}

void NemboFullLogDownload(benchmark::State &state)
{
    std::size_t dives = 0;
    const NemboTest::NemboRingBuilder log = fullLog(dives);
    const NemboTest::RingHeader ring = log.header();
    // The ring header and every byte the entries take up.
    const std::size_t logBytes =
        10 + Varvik::NemboSeries::PersRing::SIZE - static_cast<std::size_t>(log.freeSpace()) - 1;

    NemboTest::Counters line;
    int profiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NemboTest::NemboEmulator emulator(kModel, log.image());
        NemboTest::NemboPtyInstrument instrument(emulator, kPort);
        state.ResumeTiming();

        Varvik::DiveComputer computer(kPort, "Nembo9");
        const int count = computer.readDiveHeaders();
        profiles = 0;
        for (int i = 0; i < count; ++i)
            profiles += computer.getProfile(i) != nullptr;
        benchmark::DoNotOptimize(profiles);

        state.PauseTiming();
        line = emulator.counters();
        state.ResumeTiming();
    }
    const std::size_t lineBytes = line.requestBytes + line.replyBytes;
    state.counters["dives"] = static_cast<double>(profiles);
    state.counters["log_bytes"] = static_cast<double>(logBytes);
    state.counters["line_bytes"] = static_cast<double>(lineBytes);
    state.counters["line_per_log_byte"] = static_cast<double>(lineBytes) / static_cast<double>(logBytes);
    state.counters["transactions"] = static_cast<double>(line.transactions);
    std::printf("%d of %zu dives (ring entries %u): %zu log bytes needed, %zu bytes on the line "
                "(%zu sent, %zu received), %zu transactions\n",
                profiles, dives, unsigned(ring.count), logBytes, lineBytes, line.requestBytes,
                line.replyBytes, line.transactions);
}

BENCHMARK(NemboFullLogDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
