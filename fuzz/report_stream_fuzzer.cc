// git's report shown as it comes, against the report collected whole.
//
// Input: a first byte n, then n bytes that give the lengths of the first n
// reads (0 to 255 bytes each); everything after them is git's output, and
// what the lengths leave of it is the last read.
//
// Properties, for any output and any split of it into reads:
//  - once git has exited, the shown report wrote exactly the whole-buffer
//    trimming of the output and a line feed, as the collected one does;
//  - what was shown after each read is a start of that, and takes in at
//    least the trimming of the output read so far less its last three
//    characters (which may be the start of one cut short): nothing that is
//    decided is held back;
//  - when a signal ends git instead, what was shown stays, followed by one
//    line feed only if anything was shown.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/white_space.h"
#include "commit/report.h"
#include "fuzz_support.h"

namespace {

// `text` less its last `n` characters, as this file's own decoder reads it.
std::string_view AllButLast(std::string_view text, size_t n) {
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < text.size();) {
    starts.push_back(pos);
    pos += commitform_fuzz::DecodeUtf8(text.substr(pos)).width;
  }
  return starts.size() <= n ? std::string_view()
                            : text.substr(0, starts[starts.size() - n]);
}

class Recorder : public commitform::Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text.append(part);
  }
  std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  size_t count = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  if (count > input.size()) count = input.size();
  std::string_view lengths = input.substr(0, count);
  std::string_view output = input.substr(count);

  std::vector<std::string_view> reads;
  std::string_view rest = output;
  for (unsigned char length : lengths) {
    size_t n = length < rest.size() ? length : rest.size();
    reads.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  reads.push_back(rest);

  const std::string whole = std::string(commitform::TrimSpace(output)) + "\n";

  Recorder exited_screen;
  Recorder signaled_screen;
  Recorder pipe;
  commitform::ShownReport exited(exited_screen);
  commitform::ShownReport signaled(signaled_screen);
  commitform::CollectedReport collected(pipe);
  size_t read_so_far = 0;
  for (std::string_view read : reads) {
    read_so_far += read.size();
    const std::string_view decided =
        commitform::TrimSpace(AllButLast(output.substr(0, read_so_far), 3));
    exited.Take(read);
    signaled.Take(read);
    collected.Take(read);
    FUZZ_CHECK(whole.starts_with(exited_screen.text));
    FUZZ_CHECK(std::string_view(exited_screen.text).starts_with(decided));
    FUZZ_CHECK(exited_screen.text.size() < whole.size());
    FUZZ_CHECK(pipe.text.empty());
  }

  exited.Finish();
  collected.Finish();
  FUZZ_CHECK(exited_screen.text == whole);
  FUZZ_CHECK(pipe.text == whole);

  const std::string shown = signaled_screen.text;
  signaled.Abandon();
  FUZZ_CHECK(signaled_screen.text == (shown.empty() ? "" : shown + "\n"));
  return 0;
}
