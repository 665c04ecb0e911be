#ifndef COMMITFORM_FORM_COMMIT_H_
#define COMMITFORM_FORM_COMMIT_H_

#include <string>

#include "form/commit_types.h"
#include "form/message_fields.h"

namespace commitform {

// The six answers of one commit, in the one form they take from the
// questions to the message and back: where the questions start from (the
// commit being amended, a refused commit, a pasted message), what they give,
// what the layout lays out and what a message reads back as. Each answer is
// its text; "" is an answer that is absent (an optional one left empty, or
// one a message read back does not have). The type is held by its name,
// which names an entry of CommitTypes once the type is answered
// (TypeEntry); the questions give Type, Scope and Subject never empty.
struct Commit {
  std::string Type;
  std::string Scope;
  std::string Subject;
  std::string Body;
  std::string BreakingChange;
  std::string Closes;

  // The answer to the question of `field`.
  std::string& operator[](Field field);
  const std::string& operator[](Field field) const;

  // The entry of CommitTypes the type names; nullptr while it names none.
  const CommitType* TypeEntry() const { return CommitTypeNamed(Type); }

  bool operator==(const Commit&) const = default;
};

}  // namespace commitform

#endif  // COMMITFORM_FORM_COMMIT_H_
