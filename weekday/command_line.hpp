// SPDX-License-Identifier: MIT
// The two options the program answers before it takes the console: --help
// (-h) prints a short usage in French, --version (-V) the program's name and
// version; either exits 0 without touching the terminal. Every other argument
// is ignored and the dialogue runs as without any.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velorim {

enum class CommandLineRequest : std::uint8_t { dialogue, help, version };

// The first argument (after the program's name) that is one of the options
// decides; without one the dialogue runs.
CommandLineRequest read_command_line(std::span<const char* const> arguments);

// The usage, as UTF-8 text ending in a line feed: the platform's own
// (windows_help_text in a Windows build).
std::string_view help_text();

// The usage of velorim.exe on Windows.
std::string_view windows_help_text();

// "velorim VERSION" and a line feed, VERSION being the project's version.
std::string version_text();

}  // namespace velorim
