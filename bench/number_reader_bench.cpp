// SPDX-License-Identifier: MIT
// The number reader with its rounding to a Real, side by side with the C
// library's strtold followed by a cast to float, on the same random decimal
// entries (the exponent letter D written as e for the C library).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "number/number_reader.hpp"
#include "support/decimal_corpus.hpp"

namespace velorim::bench {
namespace {

constexpr std::size_t CORPUS_SIZE = 4096;

const std::vector<std::string>& entries() {
    static const std::vector<std::string> corpus = [] {
        testing::DecimalCorpus source(42);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < CORPUS_SIZE; ++i) texts.push_back(source.next());
        return texts;
    }();
    return corpus;
}

const std::vector<std::string>& entries_for_the_c_library() {
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> texts = entries();
        for (std::string& text : texts) {
            for (char& c : text) {
                if (c == 'D' || c == 'd') c = 'e';
            }
        }
        return texts;
    }();
    return corpus;
}

void parse_number_to_real(benchmark::State& state) {
    const auto& texts = entries();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            std::size_t position = 0;
            benchmark::DoNotOptimize(to_real(parse_number(text, position)));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(parse_number_to_real);

void strtold_then_float(benchmark::State& state) {
    const auto& texts = entries_for_the_c_library();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(static_cast<float>(std::strtold(text.c_str(), nullptr)));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(strtold_then_float);

}  // namespace
}  // namespace velorim::bench

BENCHMARK_MAIN();
