#include "core/system/errors.h"

#include <charconv>

namespace celforge {

int parseInteger(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a leading '-' itself; a '+' must be followed by a digit.
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first < '0' || *first > '9') throw Error(msg::notAnInteger(text));
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) throw Error(msg::notAnInteger(text));
    return value;
}

}  // namespace celforge
