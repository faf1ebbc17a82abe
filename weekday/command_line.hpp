// SPDX-License-Identifier: MIT
// What the command line asks, read before the program takes the console:
//
//   velorim [-t | --teletype]                 the dialogue
//   velorim [-t | --teletype] ANNÉE MOIS JOUR the weekday of that date, alone
//   velorim -h | --help, velorim -V | --version
//
// An argument that starts with "-" and is more than "-" is an option, until
// "--"; an option followed by a digit or a point ("-5", "-.5") is a negative
// number, since the numbers' grammar takes a sign. Short options may be
// grouped ("-th"); long ones are written out whole and take no value
// ("--versio" and "--help=x" are mistakes). --help or --version anywhere in a
// line without mistakes is answered, the first of them if both are there;
// otherwise the arguments that are not options must be none or three. Any
// other line is a usage error: one line that says what is wrong, the usage
// line, and EXIT_USAGE. The teletype is no option of velorim.exe: the Windows
// console has one way of drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velorim {

inline constexpr int EXIT_USAGE = 64;  // EX_USAGE: a command line that means nothing

enum class CommandLineRequest : std::uint8_t { dialogue, weekday, help, version, usage_error };

enum class Platform : std::uint8_t { posix, windows };

#ifdef _WIN32
inline constexpr Platform THIS_PLATFORM = Platform::windows;
#else
inline constexpr Platform THIS_PLATFORM = Platform::posix;
#endif

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::dialogue;
    bool teletype = false;                   // -t: printed line by line on any terminal
    std::array<std::string_view, 3> date{};  // weekday: the year, month and day as written
    std::string mistake;                     // usage_error: what is wrong, a French line in UTF-8
};

// arguments[0] is the program's name; the views in the result point into
// the arguments.
CommandLine read_command_line(std::span<const char* const> arguments, Platform platform = THIS_PLATFORM);

// What a usage error writes on standard error: the mistake and the usage
// line, UTF-8, each ending in a line feed.
std::string usage_error_text(const CommandLine& line, Platform platform = THIS_PLATFORM);

// The usage, as UTF-8 text ending in a line feed: the platform's own
// (windows_help_text in a Windows build).
std::string_view help_text();

// The usage of velorim.exe on Windows.
std::string_view windows_help_text();

// "velorim VERSION" and a line feed, VERSION being the project's version.
std::string version_text();

}  // namespace velorim
