#ifndef COMMITFORM_BASE_OUTPUT_H_
#define COMMITFORM_BASE_OUTPUT_H_

#include <initializer_list>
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
  // Whether the last write was given up unfinished (the terminal went away,
  // say), for a writer of a long stream that stops trying then.
  virtual bool LastWriteFailed() const { return false; }
};

// Writes each piece with one system call (repeated only for the rest of a
// partial write). A failed write is given up and otherwise ignored: a message
// that cannot be shown is no reason to abandon a commit. A closed pipe still
// ends the process through SIGPIPE.
class FdOutput : public Output {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void WriteParts(std::initializer_list<std::string_view> parts) override;
  bool LastWriteFailed() const override { return last_write_failed_; }

 private:
  int fd_;
  bool last_write_failed_ = false;
};

FdOutput& StandardOutput();
FdOutput& StandardError();

}  // namespace commitform

#endif  // COMMITFORM_BASE_OUTPUT_H_
