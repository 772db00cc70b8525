#pragma once
// Finding entries by name as the user types: the names that hold the typed characters in the
// order typed, not necessarily side by side ("gozwing" finds gozxwing01.mat and gozywing02.mat),
// letters compared without regard to case, kept in their own order.
#include <string>
#include <vector>

namespace celforge {

// Whether the text's characters appear in the name in order (the empty text is in every name);
// ASCII letters match either case.
bool nameMatches(const std::string& name, const std::string& text);
std::vector<std::string> namesMatching(const std::vector<std::string>& names, const std::string& text);

}  // namespace celforge
