// The dialogs on Windows: the system's dialog manager runs the templates that the program
// carries as dialog resources, written at build time from the same template data by
// tools/winres. DialogBoxParamA, EndDialog, SendDlgItemMessageA and MessageBoxA are the
// system's own; only the registration is left, and the resources have made it already.
#include "platform/dialogs.h"

void dialog_register_templates(const std::vector<const DialogTemplate*>&) {}
