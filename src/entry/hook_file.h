#ifndef COMMITFORM_ENTRY_HOOK_FILE_H_
#define COMMITFORM_ENTRY_HOOK_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {

// The file git hands its prepare-commit-msg hook, read and written: which
// commits are asked for, what git proposed in it, and what goes back.

// What the hook does for git's source argument.
enum class HookTask {
  kAsk,          // none (a plain commit) or "template": the six questions
  kAskFromFile,  // "commit" (--amend, -c, -C): each answer starts from the
                 // message git put in the file
  kLeave,        // "message", "merge", "squash" and any other: the commit has
                 // a message of its own, the file is left as it is
};
HookTask TaskOfSource(std::string_view source);

// git's file in parts: the message it proposes (what comes before the
// scissors line, without the comment lines), less the trailers at its end
// (a last paragraph of lines "Token: value", such as the Signed-off-by line
// of -s), and what it added for the editor (the comment lines, then the
// scissors line and all after it, as they are). An empty `comment` is none:
// where no editor follows, git adds no comment lines and strips none.
struct HookFileParts {
  std::string message;
  std::string trailers;  // each line with its line feed
  std::string comments;
};
HookFileParts SplitHookFile(std::string_view file, std::string_view comment);

// The file given back: `message`, then `trailers` and `comments`, each after
// an empty line.
std::string HookFileText(std::string_view message, std::string_view trailers,
                         std::string_view comments);

// What starts git's comment lines. `configured` is core.commentChar's value
// (nullopt when it is not set): "#" when unset, else the value; for "auto"
// (git picks the first of #;@!$%^&|: that starts no line of the message),
// the character that starts the scissors line, else the last line of the
// file when that is one of them, else the one git would pick for the file.
// For a file git wrote for its editor, which ends in its comment lines.
std::string CommentString(std::optional<std::string_view> configured,
                          std::string_view file);

// The lines of `message` that start with `comment`: those git strips after
// its editor, under its default clean-up.
std::vector<std::string_view> CommentLines(std::string_view message,
                                           std::string_view comment);

// The line that says which lines git will drop after its editor, and that
// git commit --no-edit keeps them; without its line feed.
std::string DroppedLinesNotice(std::string_view comment,
                               const std::vector<std::string_view>& lines);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_HOOK_FILE_H_
