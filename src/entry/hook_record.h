#ifndef COMMITFORM_ENTRY_HOOK_RECORD_H_
#define COMMITFORM_ENTRY_HOOK_RECORD_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace commitform {

// The answers of a hook run, kept for when git does not make the commit
// (the questions cut short, the commit refused after the hook): the next
// hook run of the same kind (amending or not) starts from them while HEAD
// is still the commit it was. A file in the repository's git directory that
// names HEAD's commit and the kind; a stale one reads as nothing and is
// removed. Reads and writes that fail are as if there were no record.

class HookRecord {
 public:
  // Where the record of this kind of run is kept; nullopt where git cannot
  // say.
  static std::optional<HookRecord> Find(bool amend);

  // The message kept, when it counts.
  std::optional<std::string> Read() const;

  // Keeps `message` in place of what was kept.
  void Write(std::string_view message) const;

 private:
  HookRecord(std::string path, std::string heading)
      : path_(std::move(path)), heading_(std::move(heading)) {}

  std::string path_;
  std::string heading_;  // HEAD's commit and the kind, on the first line
};

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_HOOK_RECORD_H_
