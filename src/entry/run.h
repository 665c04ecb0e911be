#ifndef COMMITFORM_ENTRY_RUN_H_
#define COMMITFORM_ENTRY_RUN_H_

namespace commitform {

// One whole run of the program: options, then the about block or the
// questions, the message and git. Returns the exit status:
//   0    help shown, about block shown, or git recorded the commit;
//   2    a bad option;
//   125  this program could not get git to run to its end: the input ended
//        before a required answer, the message file could not be made or
//        written, memory ran out before git ran, or waiting for git failed;
//   126  git could not be started, or was found only relative to the
//        working directory;
//   127  git was not found;
//   128 + n  git was ended by signal n;
//   otherwise git's own non-zero exit status when it refused the commit.
// Running out of memory once git has run keeps git's status.
int Run(int argc, char** argv);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_RUN_H_
