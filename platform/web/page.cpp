// What the page around the viewer calls in it (web/page.js): the buttons of its touch bar,
// which give the keys that only a keyboard has.
#include "platform/ptc.h"

#include <emscripten.h>

// Queues the Windows virtual-key code as a key typed without modifiers.
extern "C" EMSCRIPTEN_KEEPALIVE void page_queue_key(int code) {
    ptc_queue_key(KeyEvent(code, false, false, false));
}
