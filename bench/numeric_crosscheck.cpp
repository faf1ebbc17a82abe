// SPDX-License-Identifier: MIT
// numeric_crosscheck COUNT SEED: reads COUNT random decimal entries with the
// software arithmetic and on the x87 hardware and counts where they differ,
// in the extended value or in the Real (overflow included). It also counts
// the entries whose Real is not the correctly rounded value of the text
// (strtof), where the 18-digit cut or the double rounding shows, and prints
// the first few of them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "number/number_reader.hpp"
#include "support/decimal_corpus.hpp"
#include "support/x87_reference.hpp"

namespace velorim::bench {
namespace {

// strtof knows only e as the exponent letter and would stop at a D: "1D5" would read as 1 instead
// of 100000.
std::string for_strtof(std::string text) {
    for (char& c : text) {
        if (c == 'D' || c == 'd') c = 'e';
    }
    return text;
}

// Two empty values, both overflows, are the same. Otherwise the bits are compared, so +0 and -0
// differ, which == on floats would not show.
bool same_real(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b);
}

}  // namespace
}  // namespace velorim::bench

int main(int argc, char** argv) {
    using namespace velorim;
    using namespace velorim::bench;
#if VELORIM_HAVE_X87
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COUNT SEED\n", argv[0]);
        return 2;
    }
    // With another precision or rounding mode the hardware would give other results, and every
    // difference counted below would be meaningless as a check on the software.
    if (!velorim::testing::x87_in_extended_nearest_mode()) {
        std::fprintf(stderr, "the x87 is not set to 64-bit precision and round to nearest\n");
        return 2;
    }
    const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
    const unsigned long long seed = std::strtoull(argv[2], nullptr, 10);
    velorim::testing::DecimalCorpus corpus(seed);
    unsigned long long extended_differences = 0, real_differences = 0, from_strtof = 0;
    unsigned long long overflows = 0, zero_reals = 0, subnormal_reals = 0, subnormal_extended = 0;
    int shown = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        const std::string text = corpus.next();
        std::size_t position = 0;
        const Extended mine = velorim::parse_number(text, position);
        const std::optional<float> my_real = velorim::to_real(mine);
        const auto hardware = velorim::testing::x87_read(text);
        // The hardware reads the same text, and both stages are compared on their own: a
        // difference in the last bits of the extended value can vanish when it is rounded to a
        // Real.
        const bool extended_differs =
            !(mine == velorim::testing::extended_from_long_double(hardware.extended));
        const bool real_differs = !same_real(my_real, hardware.real);
        // An empty Real means overflow, printed at the end as error 6. The tests on *my_real below
        // check for it first.
        overflows += my_real ? 0 : 1;
        zero_reals += my_real && *my_real == 0 ? 1 : 0;
        subnormal_reals += my_real && std::fpclassify(*my_real) == FP_SUBNORMAL ? 1 : 0;
        // Zero also has a biased exponent of 0, so it is excluded here.
        subnormal_extended += mine.biased_exponent() == 0 && !mine.is_zero() ? 1 : 0;
        extended_differences += extended_differs ? 1 : 0;
        real_differences += real_differs ? 1 : 0;
        // Only the first 20 differing entries are printed; the counters go on over all of them.
        if ((extended_differs || real_differs) && shown < 20) {
            std::printf("DIFFERENCE %s\n", text.c_str());
            ++shown;
        }
        // strtof rounds the text straight to a float, in one step. The software path rounds twice,
        // to the extended value and then to the Real, and may land on the neighbouring float.
        const float correct = std::strtof(for_strtof(text).c_str(), nullptr);
        // Entries that overflow on either side are left out, as there are no two finite values to
        // compare.
        if (my_real && std::isfinite(correct) &&
            std::bit_cast<std::uint32_t>(correct) != std::bit_cast<std::uint32_t>(*my_real)) {
            ++from_strtof;
            // Setting SHOW_STRTOF to any value, even an empty one, turns these lines on. They are
            // limited by the length of the text (27 characters at most) and not by the count in
            // shown.
            if (std::getenv("SHOW_STRTOF") != nullptr && text.size() < 28) {
                // %a prints the exact binary value, so neighbouring floats can be told apart; the
                // cast to double loses nothing.
                std::printf("not strtof: %s -> %a (strtof %a)\n", text.c_str(), static_cast<double>(*my_real),
                            static_cast<double>(correct));
            }
        }
    }
    std::printf(
        "inputs %llu seed %llu: extended differences %llu, Real differences %llu, "
        "Reals other than strtof's %llu\n",
        count, seed, extended_differences, real_differences, from_strtof);
    std::printf("outcomes: error 6 %llu, Real zero %llu, Real subnormal %llu, extended subnormal %llu\n",
                overflows, zero_reals, subnormal_reals, subnormal_extended);
    // Only differences from the x87 make the run fail. Those from strtof are reported but leave
    // the exit status at 0.
    return extended_differences + real_differences == 0 ? 0 : 1;
#else
    (void)argc;
    (void)argv;
    // A build without the x87 ends with 2, as bad usage does, so that it is not taken for a
    // comparison that found differences (1).
    std::fprintf(stderr, "needs the x87 extended long double (x86-64)\n");
    return 2;
#endif
}
