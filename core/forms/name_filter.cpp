/*
 * Matches typed text against names as an in-order subsequence, folding only ASCII letters, and
 * filters a list of names while keeping their order.
 */
#include "core/forms/name_filter.h"

#include <algorithm>
#include <iterator>

namespace celforge {

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool nameMatches(const std::string& name, const std::string& text) {
    std::size_t matched = 0;
    for (const char c : name)
        if (matched < text.size() && folded(c) == folded(text[matched])) ++matched;
    return matched == text.size();
}

std::vector<std::string> namesMatching(const std::vector<std::string>& names, const std::string& text) {
    std::vector<std::string> kept;
    std::copy_if(names.begin(), names.end(), std::back_inserter(kept),
                 [&](const std::string& name) { return nameMatches(name, text); });
    return kept;
}

}  // namespace celforge
