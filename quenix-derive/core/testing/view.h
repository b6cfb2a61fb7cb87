// The core's text views beside the standard library's, for the tests,
// fuzzers and benchmarks: the core's headers do without <string_view>, so
// its TextView converts to and from std::string_view here, by name.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "quenix/base.h"

namespace quenix {

// GoogleTest prints a TextView as the text it shows.
inline void PrintTo(TextView text, std::ostream* out) {
  *out << '"' << std::string_view(text.data(), text.size()) << '"';
}

namespace test {

inline std::string_view std_view(TextView text) { return {text.data(), text.size()}; }
inline std::string std_string(TextView text) { return std::string(text.data(), text.size()); }
inline TextView view(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace test
}  // namespace quenix
