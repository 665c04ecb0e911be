#include "commit/report.h"

#include <new>

namespace commitform {

void CollectedReport::Finish() {
  out_.WriteParts({TrimSpace(output_.text()), "\n"});
}

void ShownReport::Screen::WriteParts(
    std::initializer_list<std::string_view> parts) {
  if (failed_) return;
  out_.WriteParts(parts);
  wrote_ = true;
  failed_ = out_.LastWriteFailed();
}

void ShownReport::Take(std::string_view piece) {
  if (cut_ || screen_.failed()) return;
  try {
    trimmer_.Feed(piece, screen_);
  } catch (const std::bad_alloc&) {
    cut_ = true;
  }
}

void ShownReport::Finish() {
  if (!cut_) trimmer_.End(screen_);
  screen_.Write("\n");
}

void ShownReport::Abandon() {
  // What was shown gets a line of its own, as the report would have.
  if (screen_.wrote()) screen_.Write("\n");
}

}  // namespace commitform
