#ifndef COMMITFORM_COMMIT_PENDING_RECORD_H_
#define COMMITFORM_COMMIT_PENDING_RECORD_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "form/commit.h"
#include "form/message_fields.h"

namespace commitform {

// The record of a commit handed to git and not yet recorded by it: the six
// answers, exactly as confirmed, with the commit HEAD was at and whether the
// commit was an amend. It is this program's own file in the repository's
// git directory (kRecordName, found with `git rev-parse --git-path`, so a
// linked worktree has its own); git's files are never read or written.
//
// The contract, for every writer and reader:
// - A run that edits its answers at a terminal writes the record before it
//   hands the message to git (WriteRecord) and removes it once git has
//   recorded the commit (RemoveRecord). A refusal, a failure before git
//   started, a hang-up or a kill leave it in place.
// - A later run at a terminal starts its answers from the record only while
//   HEAD is still the commit the record names and the run is of the same
//   kind (an amend for an amend): TakeRecord. Any other record is stale and
//   is removed. No clock and no text is compared.
// - Only a regular file is read, without waiting on opening, and only up to
//   kRecordMaxBytes; a larger one is ignored.
// - Runs whose answers are not edited at a terminal never touch it.
// - A writer that does not see git's end (one run by git itself, as a hook
//   that fills in the message) writes the record all the same and leaves
//   it: once git records the commit HEAD moves, and the next reader finds
//   the record stale and removes it.
//
// A run at a terminal: FindRecordPlace, TakeRecord for the starts, the
// questions, FindRecordPlace again (HEAD may have moved meanwhile) and
// WriteRecord, then git, then RemoveRecord if git recorded the commit.

inline constexpr std::string_view kRecordName = "COMMITFORM_MSG";
inline constexpr size_t kRecordMaxBytes = size_t{1} << 20;

// What HEAD is on a branch with no commit yet, in a RecordKey.
inline constexpr std::string_view kUnbornHead = "unborn";

// What a record is valid for.
struct RecordKey {
  // HEAD's object name in hexadecimal, or kUnbornHead.
  std::string head;
  bool amend = false;
  bool operator==(const RecordKey&) const = default;
};

struct PendingRecord {
  RecordKey key;
  Commit answers;
  bool operator==(const PendingRecord&) const = default;
};

// The file's bytes: a line "commitform-record 1", a line "head <name>", a
// line "amend yes" or "amend no", then for each field in order a line
// "<field> <length>" followed by that many bytes and a line feed. Answers
// are kept byte for byte (tabs, line breaks, any UTF-8).
std::string EncodeRecord(const PendingRecord& record);
// The record those bytes hold; nullopt when they are not exactly such a
// record: another layout, a head that is not an object name or kUnbornHead,
// an answer that is not UTF-8, a line break in a one-line answer, bytes
// after the last answer.
std::optional<PendingRecord> DecodeRecord(std::string_view bytes);

// Whether a record written under `recorded` counts for a run under `now`.
bool RecordCounts(const RecordKey& recorded, const RecordKey& now);

// Where the record of this repository is, and what HEAD is now.
struct RecordPlace {
  std::string path;  // as git names it, from the working directory
  std::string head;  // as in RecordKey
};
// One run of git found on the search path; nullopt when git cannot tell
// (not a repository, git missing, a git older than 2.31).
std::optional<RecordPlace> FindRecordPlace();

// Writes the record at `path` whole or not at all: to a new file beside it
// (exclusive, owner-only, closed on exec), then renamed over it. A record
// larger than kRecordMaxBytes is not written, and whatever was at `path` is
// removed: no reader would take it.
Status WriteRecord(const std::string& path, const PendingRecord& record);

// Removes the record at `path`, if there is one.
void RemoveRecord(const std::string& path);

// What a run at a terminal starts from.
struct RecordStart {
  enum class Kind {
    kNone,      // no record that counts (a stale one is removed by now)
    kTooLarge,  // a regular file over kRecordMaxBytes, left as it is
    kRestored,  // `answers` hold the record's
  };
  Kind kind = Kind::kNone;
  Commit answers;
};
// Reads the record at `place` for a run of kind `amend`. A record that does
// not count, or a regular file there that is no record, is removed. Anything
// but a regular file (a FIFO, a device, a directory, a symbolic link) is
// neither read nor removed.
RecordStart TakeRecord(const RecordPlace& place, bool amend);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PENDING_RECORD_H_
