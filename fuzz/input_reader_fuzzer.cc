// The line reader over arbitrary byte streams.
//
// The input is cut into chunks whose sizes come from the input itself; a
// writer thread sends them through a sequenced-packet socket, so that every
// read of the reader returns exactly one chunk. An empty chunk makes one read
// return nothing, as the end-of-input key does at a terminal, and the input
// goes on after it. Properties:
//  - the lines returned, concatenated, are exactly the bytes sent;
//  - a line that ended with a line feed holds exactly one, at its end; one
//    that ended with the end of input holds none;
//  - the end of input is reported exactly where a read returned nothing,
//    never remembered, and again on every call after the writer has gone.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_support.h"
#include "questionnaire/input_reader.h"

namespace {

using commitform::InputReader;

struct ExpectedLine {
  std::string text;
  InputReader::End end;
};

// The lines a reader must return: every empty chunk and the end of the
// stream end the text before them (possibly empty) as an end of input; in
// between, every line feed ends a line.
std::vector<ExpectedLine> ExpectedLines(
    const std::vector<std::string>& chunks) {
  std::vector<ExpectedLine> lines;
  std::string pending;
  auto end_of_input = [&] {
    lines.push_back({pending, InputReader::End::kEndOfInput});
    pending.clear();
  };
  for (const std::string& chunk : chunks) {
    if (chunk.empty()) end_of_input();
    for (char c : chunk) {
      pending += c;
      if (c == '\n') {
        lines.push_back({pending, InputReader::End::kLineFeed});
        pending.clear();
      }
    }
  }
  end_of_input();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<std::string> chunks;
  std::string sent;
  while (provider.remaining_bytes() > 0) {
    // A chunk larger than the reader's buffer would be cut short by the
    // socket, so sizes stay within it.
    size_t chunk_size =
        provider.ConsumeIntegralInRange<size_t>(0, InputReader::kBufferSize);
    chunks.push_back(provider.ConsumeBytesAsString(chunk_size));
    sent += chunks.back();
  }

  int sockets[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) == 0);
  // Written from a thread: the socket holds far less than a long input.
  std::thread writer([&chunks, fd = sockets[1]] {
    for (const std::string& chunk : chunks) {
      if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(fd);
  });

  std::vector<ExpectedLine> expected = ExpectedLines(chunks);
  InputReader reader(sockets[0]);
  std::string received;
  for (const ExpectedLine& want : expected) {
    InputReader::Line line = reader.ReadLine();
    received += line.text;
    if (line.end == InputReader::End::kLineFeed) {
      FUZZ_CHECK(line.text.find('\n') == line.text.size() - 1);
    } else {
      FUZZ_CHECK(line.end == InputReader::End::kEndOfInput);
      FUZZ_CHECK(line.text.find('\n') == std::string::npos);
    }
    FUZZ_CHECK(line.end == want.end);
    FUZZ_CHECK(line.text == want.text);
  }
  FUZZ_CHECK(received == sent);
  for (int i = 0; i < 2; ++i) {
    InputReader::Line line = reader.ReadLine();
    FUZZ_CHECK(line.end == InputReader::End::kEndOfInput);
    FUZZ_CHECK(line.text.empty());
  }

  close(sockets[0]);
  writer.join();
  return 0;
}
