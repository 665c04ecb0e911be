#ifndef COMMITFORM_BASE_OUTPUT_H_
#define COMMITFORM_BASE_OUTPUT_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace commitform {

// Where the program's messages go. Each write is one piece of text that must
// reach its reader at once and whole (a prompt is visible before the answer is
// read), so implementations hold nothing back.
class Output {
 public:
  virtual ~Output() = default;
  void Write(std::string_view piece) { WriteParts({piece}); }
  // Several parts written as one piece, without first joining them in memory.
  virtual void WriteParts(std::initializer_list<std::string_view> parts) = 0;
};

// Writes each piece with one system call (repeated only for the rest of a
// partial write). Write failures are ignored: a message that cannot be shown
// is no reason to abandon a commit. A closed pipe still ends the process
// through SIGPIPE.
class FdOutput : public Output {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void WriteParts(std::initializer_list<std::string_view> parts) override;

 private:
  int fd_;
};

// Collects pieces in memory; for tests of code that writes to an Output.
class StringOutput : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text_.append(part);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

FdOutput& StandardOutput();
FdOutput& StandardError();

}  // namespace commitform

#endif  // COMMITFORM_BASE_OUTPUT_H_
