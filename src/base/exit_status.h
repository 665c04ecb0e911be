#ifndef COMMITFORM_BASE_EXIT_STATUS_H_
#define COMMITFORM_BASE_EXIT_STATUS_H_

namespace commitform {

// The statuses the program exits with besides 0 and git's own: those of a
// run that did not get git to run to its end follow the use of other
// programs that run a program, so that a script can tell them from git's.
//
//   0          help shown, about block shown, or git recorded the commit;
//   2          a bad option;
//   125        this program could not get git to run to its end: the input
//              ended before a required answer, the message file could not
//              be made or written, a resource of its own failed before git
//              was started (the output pipe, /dev/null, memory), or waiting
//              for git failed;
//   126        git could not be started, or was found only relative to the
//              working directory;
//   127        git was not found;
//   128 + n    git was ended by signal n;
//   otherwise  git's own non-zero exit status when it refused the commit.
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOwnFailure = 125;
inline constexpr int kExitCannotStart = 126;
inline constexpr int kExitNotFound = 127;
inline constexpr int kExitSignalBase = 128;  // plus the signal's number

}  // namespace commitform

#endif  // COMMITFORM_BASE_EXIT_STATUS_H_
