#ifndef COMMITFORM_COMMIT_MESSAGE_PARSE_H_
#define COMMITFORM_COMMIT_MESSAGE_PARSE_H_

#include <string_view>

#include "form/commit.h"

namespace commitform {

// Reads a message back into its six answers, each trimmed, "" where the
// message has none; the type is a name of CommitTypes or "". The inverse of
// GenerateCommit, by the same table (kFieldLayouts), and tolerant of what git
// does to a message it records (trailing white space of lines and trailing
// blank lines dropped, runs of blank lines merged, a line feed added).
//
// Line feeds before the first line are skipped; the first line is the
// header. "<name>(<scope>): <subject>" and "<name>: <subject>", where <name>
// is one of the eight type names, fill the type, the scope (up to the first
// "): ") and the subject (empty when the line ends at the colon); any other
// first line, an unknown name included, is the subject as a whole, so that
// nothing is lost. What follows the header line is cut at the first
// paragraph that starts with each footer's prefix ("BREAKING CHANGE: ",
// "Closes fix "): the body is what comes before the first of them, and each
// footer runs from its prefix up to the next footer found, or to the end.
// A paragraph starts the text or follows a blank line. So a footer runs over
// the paragraphs that follow it, as the layout puts a multi-paragraph
// answer, and every paragraph before the first footer is body, line breaks
// and all. Only the type, scope and subject are sure to hold no line break.
//
// A message that GenerateCommit laid out gives back its answers exactly
// when they are trimmed, the scope and the subject hold no line break and
// the scope no "): ", the body neither starts with a prefix nor holds one
// after a blank line, the breaking change holds no "\n\nCloses fix " and
// the closed issues no "\n\nBREAKING CHANGE: ". Answers outside these rules
// can lay out the same message as other answers do; this reading is one of
// them.
Commit ParseMessage(std::string_view message);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_MESSAGE_PARSE_H_
