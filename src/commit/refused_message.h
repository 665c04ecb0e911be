#ifndef COMMITFORM_COMMIT_REFUSED_MESSAGE_H_
#define COMMITFORM_COMMIT_REFUSED_MESSAGE_H_

#include <optional>
#include <string>
#include <string_view>

namespace commitform {

// A commit git refused comes back on the next run at a terminal. The record
// is git's own file for the message being committed (COMMIT_EDITMSG in the
// repository's git directory), which git writes, cleaned of white space,
// before the commit-msg hook runs and before it finds nothing to commit.
// Nothing is kept elsewhere.

// git's clean-up of white space: trailing white space of each line removed
// (space, tab, carriage return), runs of blank lines made one, blank lines
// at the start and the end dropped, and one line feed after the last line;
// an empty text stays empty.
std::string CleanUpWhiteSpace(std::string_view message);

// Whether `record` is a refused commit to start from: it was written after
// HEAD was made (`newer_than_head`), it is not HEAD's message, and it is
// laid out as this program lays out a message, so that a recorded commit,
// an editor's template or another tool's message never fills the answers.
// `head_message` is "" when there is no commit yet.
bool IsRefusedCommit(std::string_view record, std::string_view head_message,
                  bool newer_than_head);

// What the answers start from at a terminal: a counting record when there
// is one, else HEAD's message when amending; `refused` says which. nullopt
// when the answers start empty. Read through git found on the search path;
// a read that fails reads as nothing.
struct StartingMessage {
  std::string text;
  bool refused = false;
};
std::optional<StartingMessage> ReadStartingMessage(bool amend);

// After git refused `message`: makes sure the record holds it, writing it
// cleaned as git would where git refused before writing it (a pre-commit
// hook). True when the record holds it now, so that the next run at a
// terminal starts from it.
bool KeepRefusedMessage(std::string_view message);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_REFUSED_MESSAGE_H_
