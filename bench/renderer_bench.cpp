// SPDX-License-Identifier: MIT
// How long the renderer takes to bring a terminal up to date, for the steps
// the dialogue makes most: a typed key, a line of text, a scroll of the
// window, a clear. Each also reports the bytes it sends.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "screen/renderer.hpp"

namespace velorim::bench {
namespace {

void fill_window(TextScreen& s) {
    for (int r = 1; r <= WINDOW_ROWS; ++r) {
        s.print_text("ligne " + std::to_string(r) + " du texte de la fen\x88tre");
        if (r < WINDOW_ROWS) s.end_line();
    }
}

// Renders one step after another on the same screen.
void run_steps(benchmark::State& state, const std::function<void(TextScreen&)>& step) {
    TextScreen screen;
    fill_window(screen);
    Renderer renderer;
    (void)renderer.render(screen);
    std::size_t bytes = 0;
    std::size_t renders = 0;
    for (auto _ : state) {
        step(screen);
        const std::string out = renderer.render(screen);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        ++renders;
    }
    state.counters["bytes_per_render"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(renders));
}

void BM_TypedKey(benchmark::State& state) {
    int typed = 0;
    run_steps(state, [&](TextScreen& s) {
        s.set_cursor_visible(true);
        if (++typed % 70 == 0) s.end_line();
        s.write_text("7");
    });
}
BENCHMARK(BM_TypedKey);

// Each line differs from the others, so every scroll must show.
void BM_LineOfText(benchmark::State& state) {
    int line = 0;
    run_steps(state, [&](TextScreen& s) {
        s.end_line();
        s.print_text("OUI (1) , NON (2) ? " + std::to_string(++line));
    });
}
BENCHMARK(BM_LineOfText);

void BM_ClearAndPrompt(benchmark::State& state) {
    TextScreen screen;
    Renderer renderer;
    std::size_t bytes = 0;
    for (auto _ : state) {
        fill_window(screen);
        bytes += renderer.render(screen).size();
        screen.clear_screen();
        screen.print_text("ann\202e? ");
        const std::string out = renderer.render(screen);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
    }
    state.counters["bytes_per_cycle"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ClearAndPrompt);

void BM_FullRedraw(benchmark::State& state) {
    TextScreen screen;
    fill_window(screen);
    Renderer renderer;
    for (auto _ : state) {
        renderer.invalidate();
        const std::string out = renderer.render(screen);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FullRedraw);

}  // namespace
}  // namespace velorim::bench
