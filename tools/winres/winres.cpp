// winres: writes the viewer's Windows resources, a resource script with the Configuration
// dialog, the About box and the icon, and the icon file the script names.
//
//   winres OUTPUT.rc OUTPUT.ico
//
// The script names the icon by the path given, as windres will open it. The manifest, which
// every Windows program carries, is platform/windows'.
#include "app/config_dialog.h"
#include "platform/app_icon.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/winres/rc_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: winres OUTPUT.rc OUTPUT.ico\n");
        return 2;
    }
    const std::string script =
        rc_script({&config_dialog_template, &about_dialog_template}, APP_ICON_RESOURCE, argv[2]);
    const std::vector<uint8_t> icon = ico_file(app_icon_pixels(), APP_ICON_SIZE);
    if (!file_write_bytes(argv[1], script.data(), script.size(), FileWrite::Overwrite) ||
        !file_write_bytes(argv[2], icon.data(), icon.size(), FileWrite::Overwrite)) {
        std::perror("winres");
        return 1;
    }
    return 0;
}
