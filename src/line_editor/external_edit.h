#ifndef COMMITFORM_LINE_EDITOR_EXTERNAL_EDIT_H_
#define COMMITFORM_LINE_EDITOR_EXTERNAL_EDIT_H_

#include <signal.h>

#include <optional>
#include <string>
#include <string_view>

namespace commitform {

// An answer written in the user's own editor (Ctrl-X Ctrl-E): the editor's
// run on a file that holds the answer, and what its text gives the answer.
// Which editor is the caller's to say; so is handing the terminal over to it
// and taking it back.

// How the editor's run went.
struct EditorRun {
  // What the file held when the editor exited with status 0.
  std::optional<std::string> saved;
  // Otherwise one line that says why the answer stays as it was.
  std::string failure;
};

// Writes `text` and a line feed after it (a text file's last line ends)
// into a new file "commitform_answer_<random number>" in the temporary
// directory (TMPDIR, or /tmp when that is unset or empty), created
// exclusively, readable and writable by the owner only, and not inherited by
// programs started; runs `command` on it by the shell as git runs its editor
// (sh -c '<command> "$@"' '<command>' <path>), with this process's terminal,
// environment and working directory, and waits for it to end. Then reads the
// file back by its path (an editor may save a new file in its place) and
// removes it. The file is removed on every way out, also when a signal ends
// the process meanwhile.
//
// While the editor runs, interrupt and quit are the editor's: this process
// ignores them, as git does while its editor runs, and has them back as they
// were after. The editor starts with the signal mask `editor_mask` and the
// default action for interrupt, quit and SIGXFSZ (but those found ignored);
// this process waits for it with that mask too, so that a stop of the job
// stops it along with the editor.
EditorRun RunEditor(std::string_view command, std::string_view text,
                    const sigset_t& editor_mask);

// The answer that an editor's saved text gives: the text less the line break
// that ends it; in a one-line answer only its first line, `cut` when more
// than line breaks came after that.
struct EditedAnswer {
  std::string text;
  bool cut = false;
};
EditedAnswer AnswerFromEditor(std::string_view saved, bool paragraph);

// The line shown when a one-line answer kept only the editor's first line.
inline constexpr std::string_view kRestLeftOutText =
    "此回答只有一行, 编辑器中第一行之后的内容已略去";
// The line shown when no editor is set up, or the one named is not there.
inline constexpr std::string_view kNoEditorText = "找不到编辑器, 回答未改变";

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_EXTERNAL_EDIT_H_
