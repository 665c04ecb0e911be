#ifndef COMMITFORM_ENTRY_ABOUT_H_
#define COMMITFORM_ENTRY_ABOUT_H_

#include "base/output.h"

namespace commitform {

// Writes the about block: the project's web address, a rule, two ways to
// reach the developers, a rule and the copyright notice, six lines in all.
// The texts are build settings (see CMakeLists.txt).
void Author(Output& out);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_ABOUT_H_
