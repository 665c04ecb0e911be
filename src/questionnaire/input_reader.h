#ifndef COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_
#define COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_

#include <cstddef>
#include <memory>
#include <string>

namespace commitform {

// A buffered reader that hands out one line at a time. Bytes read past the
// line stay buffered for the next call, so lines typed or pasted ahead of a
// prompt answer the following questions in order.
class InputReader {
 public:
  static constexpr size_t kBufferSize = 4096;

  // How a line ended.
  enum class End {
    kLineFeed,    // with a line feed (which is part of the text)
    kEndOfInput,  // the input ended; the next read asks the input again
    kError,       // a read failed (other than by an interruption)
  };
  struct Line {
    std::string text;  // everything read, line feed included
    End end = End::kLineFeed;
    int error = 0;  // errno for End::kError
  };

  explicit InputReader(int fd);
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Reads up to and including the next line feed, however long the line is.
  // The end of input is not remembered: the following call reads again, and
  // at a terminal that waits for new input.
  Line ReadLine();

  // Whether the input is a terminal, where an end of input is not final.
  bool IsTerminal() const;

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // unread bytes are buffer_[start_, end_)
  size_t end_ = 0;
};

// The one reader of standard input, made before main runs and kept for the
// whole process.
InputReader& StandardInput();

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_
