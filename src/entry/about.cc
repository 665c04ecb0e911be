#include "entry/about.h"

#include <string>

#include "entry/about_texts.h"

namespace commitform {

void Author(Output& out) {
  constexpr std::string_view kRule = "----------------------------------------";
  out.Write(std::string("welcome to our website ") + about::kWebsite + "\n");
  out.Write(std::string(kRule) + "\n");
  // The label names the messenger service and ends in a full-width colon.
  out.Write(std::string(about::kMessengerLabel) + "：" +
            about::kMessengerAccount + "\n");
  out.Write(std::string("电子邮箱：") + about::kEmail + "\n");
  out.Write(std::string(kRule) + "\n");
  out.Write(std::string(about::kCopyright) + "\n");
}

}  // namespace commitform
