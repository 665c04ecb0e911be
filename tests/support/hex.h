#ifndef COMMITFORM_TESTS_SUPPORT_HEX_H_
#define COMMITFORM_TESTS_SUPPORT_HEX_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace commitform {

// Bytes as hexadecimal pairs ("1b 5b 44 "), for failure messages about
// input that holds control or invalid bytes.
inline std::string Hex(std::string_view bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x ", c);
    hex += byte;
  }
  return hex;
}

}  // namespace commitform

#endif  // COMMITFORM_TESTS_SUPPORT_HEX_H_
