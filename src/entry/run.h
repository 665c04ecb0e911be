#ifndef COMMITFORM_ENTRY_RUN_H_
#define COMMITFORM_ENTRY_RUN_H_

namespace commitform {

// One whole run of the program: options, then the about block or the
// questions, the message and git. Returns the exit status:
//   0  help shown, about block shown, or git recorded the commit;
//   2  a bad option;
//   1  the input ended before a required answer, or git could not be run to
//      its end (no message file, not found, failed to start, killed);
//   otherwise git's own non-zero exit status when it refused the commit.
int Run(int argc, char** argv);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_RUN_H_
