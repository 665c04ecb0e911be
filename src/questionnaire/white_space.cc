#include "questionnaire/white_space.h"

#include <array>

namespace commitform {
namespace {

bool IsAsciiSpace(unsigned char c) {
  return (c >= 0x09 && c <= 0x0D) || c == ' ';
}

// UTF-8 forms of the non-ASCII white-space code points. Matching a whole form
// at either end is the same as decoding the first or last character: a valid
// form can only be read one way.
constexpr std::array<std::string_view, 18> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002",
    "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
};
constexpr std::string_view kIdeographicSpace = "\u3000";

// Length of the white-space character at the start (or end) of `text`, or 0.
size_t LeadingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(static_cast<unsigned char>(text.front()))) return 1;
  if (text.starts_with(kIdeographicSpace)) return kIdeographicSpace.size();
  for (std::string_view space : kWideSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

size_t TrailingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(static_cast<unsigned char>(text.back()))) return 1;
  if (text.ends_with(kIdeographicSpace)) return kIdeographicSpace.size();
  for (std::string_view space : kWideSpaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view TrimSpace(std::string_view text) {
  while (size_t n = LeadingSpace(text)) text.remove_prefix(n);
  while (size_t n = TrailingSpace(text)) text.remove_suffix(n);
  return text;
}

void TrimSpaceInPlace(std::string& text) {
  std::string_view kept = TrimSpace(text);
  size_t start = static_cast<size_t>(kept.data() - text.data());
  text.resize(start + kept.size());
  text.erase(0, start);
}

}  // namespace commitform
