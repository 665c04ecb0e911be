#include "entry/hook_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "base/scoped_fd.h"
#include "base/system_call.h"
#include "commit/git_read.h"

namespace commitform {
namespace {

constexpr std::string_view kRecordName = "COMMITFORM_HOOK_MSG";
// A larger file is none of this program's.
constexpr size_t kMostBytes = 1 << 20;

// The first line of the record: the commit HEAD was at and the kind.
std::optional<std::string> Heading(bool amend) {
  std::optional<std::string> head =
      ReadGitOutput({"rev-parse", "-q", "--verify", "HEAD^{commit}"});
  std::string heading = "commitform ";
  heading += head ? *head : "unborn\n";
  if (!heading.ends_with('\n')) return std::nullopt;
  heading.pop_back();
  heading += amend ? " amend\n" : " new\n";
  return heading;
}

std::optional<std::string> ReadBounded(const std::string& path) {
  // Never waits on opening (a FIFO), and reads only a regular file.
  ScopedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<size_t>(info.st_size) > kMostBytes) {
    return std::nullopt;
  }
  std::string text;
  char chunk[16 * 1024];
  while (text.size() <= kMostBytes) {
    const ssize_t n =
        RetryOnInterrupt([&] { return read(fd.get(), chunk, sizeof chunk); });
    if (n == 0) return text;
    if (n < 0) return std::nullopt;
    text.append(chunk, static_cast<size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

std::optional<HookRecord> HookRecord::Find(bool amend) {
  try {
    std::optional<std::string> path = ReadGitPath(kRecordName);
    std::optional<std::string> heading = Heading(amend);
    if (!path || !heading) return std::nullopt;
    return HookRecord(std::move(*path), std::move(*heading));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::string> HookRecord::Read() const {
  try {
    std::optional<std::string> text = ReadBounded(path_);
    if (!text) return std::nullopt;
    if (!text->starts_with(heading_)) {
      // Stale: HEAD has moved, or it was kept for the other kind of run.
      unlink(path_.c_str());
      return std::nullopt;
    }
    return text->substr(heading_.size());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void HookRecord::Write(std::string_view message) const {
  try {
    const std::string text = heading_ + std::string(message);
    // Written aside and moved in place, so that a run cut short leaves the
    // last whole record.
    const std::string aside = path_ + ".new";
    ScopedFd fd(
        open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) return;
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t n = RetryOnInterrupt(
          [&] { return write(fd.get(), rest.data(), rest.size()); });
      if (n < 0) {
        unlink(aside.c_str());
        return;
      }
      rest.remove_prefix(static_cast<size_t>(n));
    }
    fd.Reset();
    if (rename(aside.c_str(), path_.c_str()) != 0) unlink(aside.c_str());
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace commitform
