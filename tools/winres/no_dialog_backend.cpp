// For winres built on the build machine during a Windows build: the templates' file links the
// dialog manager for its procedures, which winres never runs, so there is no backend to draw.
#include "platform/dialogs.h"

#include <cstdlib>

DialogBackend& dialog_system_backend() {
    std::abort(); // no dialog is ever run
}
