#ifndef COMMITFORM_BASE_WHITE_SPACE_H_
#define COMMITFORM_BASE_WHITE_SPACE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"

namespace commitform {

// Removes white space from both ends of UTF-8 text: the bytes 0x09-0x0D and
// 0x20 and the code points U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. A byte that is not part of valid UTF-8 is
// not white space and stops the trimming; the inside is left byte for byte.
std::string_view TrimSpace(std::string_view text);

// The same, in place, without copying what remains.
void TrimSpaceInPlace(std::string& text);

// The trimming of TrimSpace for text that arrives in pieces, written out as
// it comes: white space before the first other character is dropped, a run
// of white space is held back until another character follows it, and
// dropped when the text ends with it. A character split between two pieces
// is judged whole. Whatever the pieces, what is written in all is exactly
// TrimSpace of the whole text. Holds only the run of white space it is
// waiting on, as counts of repeated characters (a run of a single kind takes
// a few bytes however long it is), and at most three bytes of a split
// character.
class StreamTrimmer {
 public:
  // Writes what of the text so far can be told apart from trailing white
  // space and was not written yet: nothing, or one or more writes.
  void Feed(std::string_view piece, Output& out);
  // The text has ended: writes a split character left unfinished (it is no
  // white space) with the run before it, and drops the held white space.
  void End(Output& out);

 private:
  // One whole character (or invalid byte) of the text.
  void TakeCharacter(std::string_view character, bool is_space, Output& out);

  // White space held back: runs of one character repeated.
  class HeldSpace {
   public:
    // Appends whole white-space characters.
    void Append(std::string_view white_space);
    // Writes what is held, then `after`, and holds nothing more.
    void WriteWith(std::string_view after, Output& out);
    void Clear() { runs_.clear(); }

   private:
    struct Run {
      std::string character;
      size_t count;
    };
    std::vector<Run> runs_;
  };

  bool started_ = false;  // a character other than white space was seen
  HeldSpace held_;        // white space since the last other character
  std::string partial_;   // the start of a character split between pieces
};

}  // namespace commitform

#endif  // COMMITFORM_BASE_WHITE_SPACE_H_
