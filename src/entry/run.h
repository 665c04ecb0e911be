#ifndef COMMITFORM_ENTRY_RUN_H_
#define COMMITFORM_ENTRY_RUN_H_

namespace commitform {

// One whole run of the program: options, then the about block or the
// questions, the message and git. Returns the exit status, one of those
// listed in base/exit_status.h. Running out of memory once git has run keeps
// git's status.
int Run(int argc, char** argv);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_RUN_H_
