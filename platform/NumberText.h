#pragma once

#include <charconv>

#include <fast_float/fast_float.h>

namespace wf {

// Reads a floating-point number from text as std::from_chars does (no leading '+' or
// spaces; "inf" and "nan" are read, so callers check finiteness). Not every standard
// library has the floating-point from_chars (the web build's does not), so the app reads
// decimal text through this one function on every host.
template <typename T>
std::from_chars_result ParseFloat(const char* first, const char* last, T& value) {
    const fast_float::from_chars_result r = fast_float::from_chars(first, last, value);
    return {r.ptr, r.ec};
}

}  // namespace wf
