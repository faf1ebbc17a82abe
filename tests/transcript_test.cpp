// SPDX-License-Identifier: MIT
// What a screen reader hears: the whole dialogue run on a console whose
// display follows a Transcript and whose key source takes its lines at every
// wait, as the page's live region does; each case gives the keys and what
// must be heard at each wait (the banner's lines left out).
#include "screen/transcript.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "support/case_name.hpp"
#include "weekday/dialogue.hpp"

namespace velorim::testing {
namespace {

class HearingSession : public KeySource, public Display {
public:
    explicit HearingSession(std::string_view keys) {
        for (const char c : keys) keys_.push_back(KeyStroke{static_cast<std::uint8_t>(c), 0});
    }
    void follow(const TextScreen& screen) override {
        transcript_.follow(screen);
        screen_ = &screen;
    }
    void finish(const TextScreen& screen) override { heard.push_back(transcript_.take(screen)); }
    std::optional<KeyStroke> next_key() override {
        heard.push_back(transcript_.take(*screen_));
        if (keys_.empty()) return std::nullopt;
        const KeyStroke key = keys_.front();
        keys_.pop_front();
        return key;
    }
    std::vector<std::string> heard;

private:
    Transcript transcript_;
    std::deque<KeyStroke> keys_;
    const TextScreen* screen_ = nullptr;
};

std::vector<std::string> hear(std::string_view keys) {
    HearingSession session(keys);
    Console console(session, session);
    try {
        console.start_console();
        run_dialogue(console);
    } catch (const ProgramEnd&) {
    }
    return session.heard;
}

const std::string CLOSING =
    "----------------------------------------\n"
    "Voulez vous trouver un autre jour?\n"
    "----------------------------------------\n"
    "OUI (1) , NON (2) ?\n";

const std::string LONG_HYPHENS = std::string(62, '-') + "\n";

struct Case {
    const char* name;
    std::string_view keys;
    std::vector<std::string> heard;  // at each wait after the banner's, and at the end
};

const Case CASES[] = {
    {"an_answer",
     "x1999\r12\r25\r2\r",
     {"année?\n", "", "", "", "", "mois?\n", "", "", "jour?\n", "", "", "samedi\n" + CLOSING, "", ""}},
    {"a_refusal_and_a_reminder",
     "x2037\r3\r2\r",
     {"année?\n", "", "", "", "",
      LONG_HYPHENS + "Je ne peux vous donner le jour car l' année doit être comprise\n entre 1880 et 2036\n" +
          LONG_HYPHENS + CLOSING,
      "", " J' attend votre choix 1 ou 2 ?\nOUI (1) , NON (2) ?\n", "", ""}},
    {"an_overflow_heard_at_the_end", "x9E99\r", {"année?\n", "", "", "", "", "Error 6 at pgm-ctr: 1\n"}},
};

class TranscriptCases : public ::testing::TestWithParam<Case> {};

TEST_P(TranscriptCases, HearsWhatIsWrittenOnceAndNotTheTypedKeys) {
    const Case& c = GetParam();
    std::vector<std::string> heard = hear(c.keys);
    ASSERT_FALSE(heard.empty());
    EXPECT_NE(heard.front().find("VOTRE JOUR DE NAISSANCE"), std::string::npos) << "the banner is heard";
    heard.erase(heard.begin());
    EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Dialogue, TranscriptCases, ::testing::ValuesIn(CASES), testing::CaseName{});

// An entry long enough to wrap onto two more rows, mended across the row
// end, and then a line end: none of it is heard, the next prompt is.
TEST(Transcript, AnEntryThatWrapsIsNotHeard) {
    const std::string year = "x" + std::string(170, '1') + "\b\b" + "\r";
    const std::vector<std::string> heard = hear(year);
    ASSERT_GE(heard.size(), 2U);
    // The banner, "année?", then the keys' echoes and the edits.
    for (std::size_t i = 2; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], "") << "wait " << i;
}

// The window scrolled by wrong choices: each reminder heard once, in order.
TEST(Transcript, ScrolledLinesAreHeardOnce) {
    std::string keys = "x1999\r12\r25\r";
    for (int i = 0; i < 12; ++i) keys += "3\r";
    keys += "2\r";
    std::string all;
    for (const std::string& lines : hear(keys)) all += lines;
    std::size_t reminders = 0;
    for (std::size_t at = all.find("J' attend"); at != std::string::npos; at = all.find("J' attend", at + 1))
        ++reminders;
    EXPECT_EQ(reminders, 12U);
    EXPECT_EQ(all.find("OUI (1) , NON (2) ? 3"), std::string::npos) << "a choice typed is not heard";
}

}  // namespace
}  // namespace velorim::testing
