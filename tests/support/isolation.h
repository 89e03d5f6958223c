#pragma once

#include <QString>

namespace mivel::test {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at fresh
// folders under `root` (the runtime one 0700, plus a "tmp" folder) and picks the offscreen
// platform unless one is set, and drops the variables that name the user's GitHub sign-in or
// gh's and notmuch's configuration, so no test touches the user's own files or accounts. Call
// it before Qt reads any of these.
void isolateFromUserFiles(const QString &root);

} // namespace mivel::test
