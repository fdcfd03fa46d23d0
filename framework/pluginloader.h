#pragma once
// Loading a plug-in library file. The program never links a plug-in: it opens the file, checks
// that it holds a whole shared library of this build, has the dynamic loader load it by its own
// absolute name, and keeps it only if what the loader mapped is the very file that was checked.
// What the library then registers is the plug-in host's business (framework/pluginhost.h).
#include "framework/plugin_interface.h"

#include <QString>

namespace fw {

// The entry (REALPluginMain) of the library at path, loaded for the rest of the run; null when the
// file is missing, not a regular file, unreadable, not a whole library of this build, fails to
// load, is not the file that was checked by the time it is loaded, or exports no entry. A library
// loaded already answers its entry again; another file put in its place since is not loaded, as
// the dynamic loader holds one library per name.
PluginMainFn LoadPluginLibrary(const QString& path);

}  // namespace fw

// Tests only: when a test program defines it, called with the file's name between its check and
// its load, so that a test can replace the file there. The program defines none.
extern "C" void quorrilPluginBeforeLoad(const char* file) __attribute__((weak));
