#pragma once

#include <charconv>
#include <cmath>

#include <fast_float/fast_float.h>

namespace wf {

// Reads a floating-point number from text as std::from_chars does (no leading '+' or
// spaces; "inf" and "nan" are read, so callers check finiteness). Not every standard
// library has the floating-point from_chars (the web build's does not), so the app reads
// decimal text through this one function on every host.
//
// A number beyond T's range ("1e400", or forty digits for a float) gives
// std::errc::result_out_of_range, as from_chars does, and sets `value` to infinity of its
// sign, so that a caller comparing it with limits of its own finds it beyond them (fast_float
// alone would read it as infinity without a word, and a caller would call it no number). A
// number too small for T reads as 0 or the nearest subnormal, with no error: for every
// reader of the app it is as good as 0.
template <typename T>
std::from_chars_result ParseFloat(const char* first, const char* last, T& value) {
    const fast_float::from_chars_result r = fast_float::from_chars(first, last, value);
    if (r.ec == std::errc() && std::isinf(value)) {
        // Infinity from digits, not from the words "inf" or "infinity".
        const char* p = first != r.ptr && *first == '-' ? first + 1 : first;
        if (p != r.ptr && *p != 'i' && *p != 'I') {
            return {r.ptr, std::errc::result_out_of_range};
        }
    }
    return {r.ptr, r.ec};
}

}  // namespace wf
