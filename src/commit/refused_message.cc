#include "commit/refused_message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "form/commit_types.h"
#include "form/message_fields.h"
#include "base/scoped_fd.h"
#include "base/system_call.h"
#include "base/utf8.h"
#include "form/commit.h"
#include "commit/git_read.h"
#include "commit/message.h"
#include "commit/message_parse.h"

namespace commitform {
namespace {

constexpr std::string_view kRecordName = "COMMIT_EDITMSG";

// White space as git's clean-up sees it.
bool IsGitSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The message laid out again from the answers read back from it; nullopt
// when they are not answers this program could have been given.
std::optional<std::string> LaidOutAgain(std::string_view message) {
  const Commit answers = ParseMessage(message);
  if (answers.TypeEntry() == nullptr || answers.Scope.empty() ||
      answers.Subject.empty()) {
    return std::nullopt;
  }
  return GenerateCommit(answers);
}

// The file's content and modification time; nullopt when it cannot be read.
struct FileRead {
  std::string text;
  timespec modified;
};
std::optional<FileRead> ReadFile(const std::string& path) {
  ScopedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  FileRead file{{}, info.st_mtim};
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n =
        RetryOnInterrupt([&] { return read(fd.get(), chunk, sizeof chunk); });
    if (n == 0) return file;
    if (n < 0) return std::nullopt;
    file.text.append(chunk, static_cast<size_t>(n));
  }
}

// Replaces the file's content with `text`; false when it could not.
bool WriteFile(const std::string& path, std::string_view text) {
  ScopedFd fd(
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  while (!text.empty()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return write(fd.get(), text.data(), text.size()); });
    if (n < 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The text without its lines that start with "#", as git strips an edited
// message under its default settings.
std::string WithoutCommentLines(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    if (!text.starts_with('#')) kept.append(text.substr(0, end + 1));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return kept;
}

// Whether `text` is UTF-8 throughout, as every message this program lays
// out is: a record in another encoding is another tool's.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    if (c.kind != Utf8Char::Kind::kValid) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

// Whether the record is a refused commit to start from. git writes it before
// it makes a commit, within the same second where nothing waits in between
// (an editor's template saved, a commit reworded while rebasing): so only a
// record of a later second than HEAD's commit counts.
bool HoldsRefusedCommit(const FileRead& record,
                        const std::optional<HeadCommit>& head) {
  const bool newer = !head || record.modified.tv_sec > head->time;
  return IsRefusedCommit(record.text, head ? head->message : "", newer);
}

}  // namespace

std::string CleanUpWhiteSpace(std::string_view message) {
  std::string clean;
  size_t blank_lines = 0;
  while (!message.empty()) {
    const size_t end = std::min(message.find('\n'), message.size());
    std::string_view line = message.substr(0, end);
    message.remove_prefix(std::min(end + 1, message.size()));
    while (!line.empty() && IsGitSpace(line.back())) line.remove_suffix(1);
    if (line.empty()) {
      ++blank_lines;
      continue;
    }
    if (blank_lines > 0 && !clean.empty()) clean += '\n';
    blank_lines = 0;
    clean.append(line);
    clean += '\n';
  }
  return clean;
}

bool IsRefusedCommit(std::string_view record, std::string_view head_message,
                     bool newer_than_head) {
  if (!newer_than_head || !IsUtf8(record)) return false;
  const std::string clean = CleanUpWhiteSpace(record);
  const std::string head = CleanUpWhiteSpace(head_message);
  // HEAD's own message, also as git recorded it from an editor's template.
  if (clean.empty() || clean == head ||
      CleanUpWhiteSpace(WithoutCommentLines(record)) == head) {
    return false;
  }
  const std::optional<std::string> again = LaidOutAgain(record);
  return again && CleanUpWhiteSpace(*again) == clean;
}

std::optional<StartingMessage> ReadStartingMessage(bool amend) {
  try {
    const std::optional<HeadCommit> head = ReadHeadCommit(ProcessGit());
    if (const std::optional<std::string> path =
            ReadGitPath(ProcessGit(), kRecordName)) {
      if (std::optional<FileRead> record = ReadFile(*path);
          record && HoldsRefusedCommit(*record, head)) {
        return StartingMessage{std::move(record->text), true};
      }
    }
    if (amend && head) return StartingMessage{head->message, false};
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

bool KeepRefusedMessage(std::string_view message) {
  try {
    const std::optional<std::string> path =
        ReadGitPath(ProcessGit(), kRecordName);
    if (!path) return false;
    const std::string clean = CleanUpWhiteSpace(message);
    std::optional<FileRead> record = ReadFile(*path);
    if (!record || record->text != clean) {
      if (!WriteFile(*path, clean)) return false;
      record = ReadFile(*path);
    }
    // Promised only where the next run will find it.
    return record && HoldsRefusedCommit(*record, ReadHeadCommit(ProcessGit()));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace commitform
