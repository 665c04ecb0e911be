#include "base/white_space.h"

#include <algorithm>

#include "base/utf8.h"

namespace commitform {
namespace {

// One rule of what white space is (IsWhiteSpace); the drivers below only
// differ in the direction and the pieces in which they read the text.
bool IsSpaceCharacter(const Utf8Char& c) {
  return c.kind == Utf8Char::Kind::kValid && IsWhiteSpace(c.code_point);
}

// Length of the white-space character at the start of `text`, or 0.
size_t LeadingSpace(std::string_view text) {
  if (text.empty()) return 0;
  Utf8Char c = DecodeUtf8(text);
  return IsSpaceCharacter(c) ? c.length : 0;
}

// Length of the white-space character at the end of `text`, or 0. UTF-8
// resynchronises at every byte that is no continuation byte, so the last such
// byte begins the last character whenever that character is valid.
size_t TrailingSpace(std::string_view text) {
  size_t start = text.size();
  while (start > 0 && text.size() - start < 4) {
    --start;
    if (!IsUtf8Continuation(text[start])) break;
  }
  if (start == text.size()) return 0;
  std::string_view last = text.substr(start);
  Utf8Char c = DecodeUtf8(last);
  return IsSpaceCharacter(c) && c.length == last.size() ? c.length : 0;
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

void StreamTrimmer::HeldSpace::Append(std::string_view white_space) {
  while (!white_space.empty()) {
    const size_t length = DecodeUtf8(white_space).length;
    const std::string_view character = white_space.substr(0, length);
    // A byte repeated (the common run of spaces) is counted in one go.
    size_t count = 1;
    if (length == 1) {
      count = std::min(white_space.find_first_not_of(character[0]),
                       white_space.size());
    }
    if (runs_.empty() || runs_.back().character != character) {
      runs_.push_back({std::string(character), 0});
    }
    runs_.back().count += count;
    white_space.remove_prefix(length * count);
  }
}

void StreamTrimmer::HeldSpace::WriteWith(std::string_view after, Output& out) {
  // A short run goes out with `after` in one write, a long one in pieces of
  // about this size.
  constexpr size_t kPiece = 64 * 1024;
  std::string piece;
  for (const Run& run : runs_) {
    for (size_t left = run.count; left > 0;) {
      const size_t fit =
          std::max<size_t>((kPiece - piece.size()) / run.character.size(), 1);
      const size_t n = std::min(left, fit);
      if (run.character.size() == 1) {
        piece.append(n, run.character[0]);
      } else {
        for (size_t i = 0; i < n; ++i) piece.append(run.character);
      }
      left -= n;
      if (piece.size() >= kPiece) {
        out.Write(piece);
        piece.clear();
      }
    }
  }
  out.WriteParts({piece, after});
  runs_.clear();
}

void StreamTrimmer::TakeCharacter(std::string_view character, bool is_space,
                                  Output& out) {
  if (is_space) {
    if (started_) held_.Append(character);
    return;
  }
  started_ = true;
  held_.WriteWith(character, out);
}

void StreamTrimmer::Feed(std::string_view piece, Output& out) {
  if (!partial_.empty()) {
    // Finish the split character from the first bytes of this piece; no
    // character is longer than four bytes, so three of them decide it.
    std::string joined = partial_;
    joined.append(piece.substr(0, 3));
    size_t pos = 0;
    while (pos < partial_.size()) {
      std::string_view rest = std::string_view(joined).substr(pos);
      Utf8Char c = DecodeUtf8(rest);
      if (c.kind == Utf8Char::Kind::kTruncated) {
        // The piece was too short to decide; all of it is in `joined`.
        partial_ = rest;
        return;
      }
      TakeCharacter(rest.substr(0, c.length), IsSpaceCharacter(c), out);
      pos += c.length;
    }
    piece.remove_prefix(pos - partial_.size());
    partial_.clear();
  }

  // What lies between `kept` and `shown_end` is written in one go at the
  // end, after the held run; what follows, up to `pos`, is white space.
  size_t kept = 0;
  size_t shown_end = 0;
  size_t pos = 0;
  while (pos < piece.size()) {
    Utf8Char c = DecodeUtf8(piece.substr(pos));
    if (c.kind == Utf8Char::Kind::kTruncated) break;
    pos += c.length;
    if (!IsSpaceCharacter(c)) {
      started_ = true;
      shown_end = pos;
    } else if (!started_) {
      kept = pos;  // leading white space goes
    }
  }
  if (shown_end > kept) {
    held_.WriteWith(piece.substr(kept, shown_end - kept), out);
    kept = shown_end;
  }
  if (started_) held_.Append(piece.substr(kept, pos - kept));
  partial_ = piece.substr(pos);
}

void StreamTrimmer::End(Output& out) {
  if (!partial_.empty()) held_.WriteWith(partial_, out);
  held_.Clear();
  partial_.clear();
}

}  // namespace commitform
