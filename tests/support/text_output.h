#ifndef COMMITFORM_TESTS_SUPPORT_TEXT_OUTPUT_H_
#define COMMITFORM_TESTS_SUPPORT_TEXT_OUTPUT_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/output.h"

namespace commitform::testing_util {

// Output that keeps everything written to it, for a test to read.
class TextOutput : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text_.append(part);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace commitform::testing_util

#endif  // COMMITFORM_TESTS_SUPPORT_TEXT_OUTPUT_H_
