// SPDX-License-Identifier: MIT
// A KeyStroke as GoogleTest prints it in a failure: its code and scan.
#pragma once

#include <ostream>

#include "keys/key_stroke.hpp"

namespace velorim {

inline void PrintTo(const KeyStroke& key, std::ostream* out) {
    *out << "{code " << int{key.code} << ", scan " << int{key.scan} << "}";
}

}  // namespace velorim
