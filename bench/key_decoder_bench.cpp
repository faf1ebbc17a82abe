// SPDX-License-Identifier: MIT
// How long the key decoder takes over a paste that arrives in reads of 256
// bytes, as the terminal's key source reads it: ordinary text, and one
// escape sequence whose parameter bytes never end. The time per byte should
// stay flat as the paste grows.
#include <benchmark/benchmark.h>

#include <string>

#include "keys/key_decoder.hpp"

namespace velorim::bench {
namespace {

constexpr std::size_t READ = 256;

void decode_in_reads(benchmark::State& state, const std::string& intro, char filler) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string chunk(READ, filler);
    for (auto _ : state) {
        KeyDecoder decoder;
        decoder.push(intro);
        std::size_t keys = 0;
        for (std::size_t pushed = 0; pushed < size; pushed += READ) {
            decoder.push(chunk);
            while (decoder.next()) ++keys;
            benchmark::DoNotOptimize(decoder.has_partial());
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_PastedText(benchmark::State& state) { decode_in_reads(state, "", 'a'); }
void BM_EndlessSequence(benchmark::State& state) { decode_in_reads(state, "\x1b[", '1'); }

BENCHMARK(BM_PastedText)->Range(4 << 10, 1 << 20);
BENCHMARK(BM_EndlessSequence)->Range(4 << 10, 1 << 20);

}  // namespace
}  // namespace velorim::bench
