#ifndef COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_
#define COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "questionnaire/line_source.h"

namespace commitform {

// A buffered reader that hands out one line at a time. Bytes read past the
// line stay buffered for the next call, so lines typed or pasted ahead of a
// prompt answer the following questions in order.
class InputReader : public LineSource {
 public:
  static constexpr size_t kBufferSize = 4096;

  explicit InputReader(int fd);
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Reads up to and including the next line feed, however long the line is.
  // The end of input is not remembered: the following call reads again, and
  // at a terminal that waits for new input.
  Line ReadLine();

  // The prompt is already on the screen; nothing here depends on it or on
  // the options: the line ends at its line feed, whatever the question.
  Line ReadLine(std::string_view /*prompt*/,
                const EditOptions& /*options*/) override {
    return ReadLine();
  }

  // Whether the input is a terminal, where an end of input is not final.
  bool IsTerminal() const override;

 private:
  int fd_;
  // Whether fd_ is a terminal, asked once on first use (-1 until then).
  mutable int terminal_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // unread bytes are buffer_[start_, end_)
  size_t end_ = 0;
};

// The one reader of standard input, made before main runs and kept for the
// whole process.
InputReader& StandardInput();

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_INPUT_READER_H_
