#ifndef COMMITFORM_COMMIT_MESSAGE_PARSE_H_
#define COMMITFORM_COMMIT_MESSAGE_PARSE_H_

#include <string>
#include <string_view>

namespace commitform {

// The six answers read back from a commit message, each trimmed, "" where the
// message has none. `type` is a name of CommitTypes or "".
struct ParsedAnswers {
  std::string type;
  std::string scope;
  std::string subject;
  std::string body;
  std::string breaking_change;
  std::string closes;

  bool operator==(const ParsedAnswers&) const = default;
};

// Reads a message back into answers, the inverse of GenerateCommit, and
// tolerant of what git does to a message it records (trailing white space of
// lines and trailing blank lines dropped, runs of blank lines merged, a line
// feed added).
//
// Line feeds before the first line are skipped; the first line is the
// header. "<name>(<scope>): <subject>" and "<name>: <subject>", where <name>
// is one of the eight type names, fill the type, the scope (up to the first
// "): ") and the subject (empty when the line ends at the colon); any other
// first line, an unknown name included, is the subject as a whole, so that
// nothing is lost. What follows the header line is cut into three pieces:
// the body, up to the first paragraph that starts with "BREAKING CHANGE: "
// or "Closes fix "; then that paragraph with what follows it up to the first
// paragraph that starts with the other prefix; then that one up to the end.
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
ParsedAnswers ParseMessage(std::string_view message);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_MESSAGE_PARSE_H_
