/*
 * Matches a name against a wildcard pattern, stepping through both by whole code page 932
 * characters so that a double-byte character is never split.
 */
#include "common/Wildcard.h"

#include "platform/text/Cp932.h"

namespace {

// A lead byte that ends the text counts as one byte, so no step runs past the end.
size_t CharLength(std::string_view text, size_t at) {
  return platform::IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

char Folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameChar(std::string_view a, size_t at, std::string_view b, size_t bt, size_t length) {
  if (length == 1) return Folded(a[at]) == Folded(b[bt]);
  return a.substr(at, length) == b.substr(bt, length);
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // Greedy matching with one backtrack point, the usual linear-time wildcard walk.
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      size_t nameLen = CharLength(name, n);
      size_t patLen = CharLength(pattern, p);
      if (pattern[p] == '?' ||
          (nameLen == patLen && SameChar(name, n, pattern, p, nameLen))) {
        n += nameLen;
        p += pattern[p] == '?' ? 1 : patLen;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    // The last star takes one more character and the rest is tried again: for "a.tar.gz" and
    // "*.gz" this goes on until starN is 5, where ".gz" matches to the end.
    p = starP + 1;
    starN += CharLength(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
