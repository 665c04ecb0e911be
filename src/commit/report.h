#ifndef COMMITFORM_COMMIT_REPORT_H_
#define COMMITFORM_COMMIT_REPORT_H_

#include <initializer_list>
#include <string_view>

#include "base/output.h"
#include "base/white_space.h"
#include "commit/process.h"

namespace commitform {

// git's report: what git and its hooks write, trimmed of white space at both
// ends, then a line feed. It takes git's output as the runner reads it, and
// is shown in one of two ways, which leave the same bytes when git exits.
class Report : public OutputSink {
 public:
  // git exited: the report is shown to its end.
  virtual void Finish() = 0;
  // git was ended by a signal: no more is shown.
  virtual void Abandon() = 0;
  // Memory ran out: only the start of the report was, or will be, shown.
  virtual bool CutShort() const = 0;
};

// Collects the whole output and shows it only once git has exited, in one
// write, so that a pipe's reader gets the report after the message file is
// gone. When git was ended by a signal nothing of it is shown.
class CollectedReport : public Report {
 public:
  explicit CollectedReport(Output& out) : out_(out) {}
  void Take(std::string_view piece) override { output_.Take(piece); }
  void Finish() override;
  void Abandon() override {}
  bool CutShort() const override { return output_.cut(); }

 private:
  Output& out_;
  CollectingSink output_;
};

// Shows the report as git writes it (at a terminal), trimmed on the fly and
// held in memory only as far as white space is held back. What was shown
// stays shown, also when git is ended by a signal. A write that fails (the
// terminal went away) stops the showing; the rest is read and dropped.
class ShownReport : public Report {
 public:
  explicit ShownReport(Output& out) : screen_(out) {}
  void Take(std::string_view piece) override;
  void Finish() override;
  void Abandon() override;
  bool CutShort() const override { return cut_; }

 private:
  // Passes writes on and notes what became of them.
  class Screen : public Output {
   public:
    explicit Screen(Output& out) : out_(out) {}
    void WriteParts(std::initializer_list<std::string_view> parts) override;
    bool wrote() const { return wrote_; }
    bool failed() const { return failed_; }

   private:
    Output& out_;
    bool wrote_ = false;
    bool failed_ = false;
  };

  Screen screen_;
  StreamTrimmer trimmer_;
  bool cut_ = false;
};

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_REPORT_H_
