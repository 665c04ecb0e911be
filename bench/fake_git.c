// A stand-in for git: ignores its arguments, writes FAKE_GIT_BYTES bytes
// (default none) to standard output and exits with status 0. The text is
// lines of 'x' ending in a line feed, the last byte always a line feed; with
// FAKE_GIT_SPACES=1 it is one 'x' and then spaces only (a hook that prints
// a long run of white space, held back by the program after the 'x'). It
// writes from one 64 KiB buffer, so its own memory stays far below the
// program under test, whose peak is what the benchmark reads.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[64 * 1024];

int main(void) {
  const char* bytes_text = getenv("FAKE_GIT_BYTES");
  unsigned long long left = bytes_text ? strtoull(bytes_text, NULL, 10) : 0;
  if (left == 0) return 0;
  const char* spaces = getenv("FAKE_GIT_SPACES");
  const int only_spaces = spaces != NULL && strcmp(spaces, "1") == 0;
  memset(buffer, only_spaces ? ' ' : 'x', sizeof buffer);
  if (!only_spaces) {
    for (size_t i = 127; i < sizeof buffer; i += 128) buffer[i] = '\n';
  }
  if (only_spaces) buffer[0] = 'x';
  while (left > 0) {
    size_t chunk = left < sizeof buffer ? (size_t)left : sizeof buffer;
    if (chunk == left && !only_spaces) buffer[chunk - 1] = '\n';
    ssize_t n = write(STDOUT_FILENO, buffer, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    if (only_spaces) buffer[0] = ' ';  // the 'x' only once
    left -= (unsigned long long)n;
  }
  return 0;
}
