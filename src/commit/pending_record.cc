#include "commit/pending_record.h"

#include <unistd.h>

#include <array>
#include <new>
#include <utility>

#include "base/temp_file.h"
#include "base/utf8.h"
#include "commit/git_read.h"
#include "commit/git_runner.h"
#include "commit/record_file.h"

namespace commitform {
namespace {

constexpr std::string_view kMagicLine = "commitform-record 1\n";

// Each answer's name in the file, in the order of kFields.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "type", "scope", "subject", "body", "breaking-change", "closes"};

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    if (c.kind != Utf8Char::Kind::kValid) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

bool IsHead(std::string_view head) {
  return head == kUnbornHead || IsObjectName(head);
}

// Takes the line "<word> <value>\n" from the start of `bytes`; the value, or
// nullopt when the line is not there.
std::optional<std::string_view> TakeLine(std::string_view* bytes,
                                         std::string_view word) {
  if (!bytes->starts_with(word) || bytes->substr(word.size(), 1) != " ") {
    return std::nullopt;
  }
  const size_t end = bytes->find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value =
      bytes->substr(word.size() + 1, end - word.size() - 1);
  bytes->remove_prefix(end + 1);
  return value;
}

// A length written in decimal without leading zeros.
std::optional<size_t> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

// The record's head for what git read: "" is a branch with no commit.
std::string HeadName(std::string head) {
  return head.empty() ? std::string(kUnbornHead) : std::move(head);
}

}  // namespace

std::string EncodeRecord(const PendingRecord& record) {
  std::string bytes(kMagicLine);
  bytes.append("head ").append(record.key.head).append("\n");
  bytes.append(record.key.amend ? "amend yes\n" : "amend no\n");
  for (Field field : kFields) {
    const std::string& answer = record.answers[field];
    bytes.append(kFieldNames[static_cast<size_t>(field)])
        .append(" ")
        .append(std::to_string(answer.size()))
        .append("\n")
        .append(answer)
        .append("\n");
  }
  return bytes;
}

std::optional<PendingRecord> DecodeRecord(std::string_view bytes) {
  if (!bytes.starts_with(kMagicLine)) return std::nullopt;
  bytes.remove_prefix(kMagicLine.size());
  PendingRecord record;
  const std::optional<std::string_view> head = TakeLine(&bytes, "head");
  if (!head || !IsHead(*head)) return std::nullopt;
  record.key.head = *head;
  const std::optional<std::string_view> amend = TakeLine(&bytes, "amend");
  if (!amend || (*amend != "yes" && *amend != "no")) return std::nullopt;
  record.key.amend = *amend == "yes";
  for (Field field : kFields) {
    const std::optional<std::string_view> length_text =
        TakeLine(&bytes, kFieldNames[static_cast<size_t>(field)]);
    if (!length_text) return std::nullopt;
    const std::optional<size_t> length = ParseLength(*length_text);
    if (!length || *length >= bytes.size() || bytes[*length] != '\n') {
      return std::nullopt;
    }
    const std::string_view answer = bytes.substr(0, *length);
    if (!IsUtf8(answer) ||
        (IsOneLine(field) && answer.find('\n') != std::string_view::npos)) {
      return std::nullopt;
    }
    record.answers[field] = answer;
    bytes.remove_prefix(*length + 1);
  }
  if (!bytes.empty()) return std::nullopt;
  return record;
}

bool RecordCounts(const RecordKey& recorded, const RecordKey& now) {
  return recorded == now;
}

std::optional<RecordPlace> FindRecordPlace() {
  std::optional<GitPathAndHead> read =
      ReadGitPathAndHead(ProcessGit(), kRecordName);
  if (!read) return std::nullopt;
  try {
    return RecordPlace{std::move(read->path), HeadName(std::move(read->head))};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

Status WriteRecord(const std::string& path, const PendingRecord& record) {
  try {
    const std::string bytes = EncodeRecord(record);
    if (bytes.size() > kRecordMaxBytes) {
      // No reader would take it; nor may an older record stand in its place.
      RemoveRecord(path);
      return Status::Failure("record " + path + ": larger than 1 MiB");
    }
    return ReplaceFile(path, bytes, SystemRandom);
  } catch (const std::bad_alloc&) {
    return Status::Failure("malloc: cannot allocate memory");
  }
}

void RemoveRecord(const std::string& path) { unlink(path.c_str()); }

RecordStart TakeRecord(const RecordPlace& place, bool amend) {
  try {
    BoundedRead file = ReadRegularFile(place.path, kRecordMaxBytes);
    switch (file.kind) {
      case BoundedRead::Kind::kAbsent:
      case BoundedRead::Kind::kNotRegular:
        return {};
      case BoundedRead::Kind::kTooLarge:
        return {RecordStart::Kind::kTooLarge, {}};
      case BoundedRead::Kind::kRead:
        break;
    }
    std::optional<PendingRecord> record = DecodeRecord(file.bytes);
    if (record && RecordCounts(record->key, {place.head, amend})) {
      return {RecordStart::Kind::kRestored, std::move(record->answers)};
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
  RemoveRecord(place.path);
  return {};
}

}  // namespace commitform
