// SPDX-License-Identifier: MIT
// velorim with a counting allocator: every malloc, calloc, realloc and
// aligned allocation (operator new goes through malloc) is counted, and the
// counts are written to standard error at the end. Run on plain input with a
// key script of 1 and of 100 question cycles, the counts must be equal:
// nothing is allocated per question.
#include <cstddef>
#include <cstdio>
#include <new>

#include "console/program.hpp"
#include "weekday/dialogue.hpp"

// glibc's own allocator entry points, under the counting malloc.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {
// The counters of this benchmark build only.
std::size_t allocations = 0;
std::size_t news = 0;
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    ++allocations;
    return __libc_realloc(block, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    ++allocations;
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : 12;  // ENOMEM
}
void free(void* block) { __libc_free(block); }
}

void* operator new(std::size_t size) {
    ++news;
    if (void* block = std::malloc(size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main() {
    const int status = velorim::run_on_console([](velorim::Console& console) {
        console.start_console();
        velorim::run_dialogue(console);
    });
    const std::size_t counted = allocations;
    const std::size_t counted_news = news;
    std::fprintf(stderr, "allocations %zu (operator new %zu)\n", counted, counted_news);
    return status;
}
