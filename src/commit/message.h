#ifndef COMMITFORM_COMMIT_MESSAGE_H_
#define COMMITFORM_COMMIT_MESSAGE_H_

#include <string>

#include "form/commit.h"

namespace commitform {

// Lays out the commit message by kFieldLayouts (form/message_fields.h):
//
//   <type>(<scope>): <subject>\n\n
//   <body>\n\n                       if there is a body
//   BREAKING CHANGE: <text>\n\n      if there is a breaking change
//   Closes fix <closes>              if there are closed issues, no line feed
//
// Answers are inserted exactly as given; nothing in them is interpreted. A
// paragraph's answer that is "" is absent, and left out with its prefix; the
// type, scope and subject are laid out whatever they hold (the type by its
// name).
std::string GenerateCommit(const Commit& commit);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_MESSAGE_H_
