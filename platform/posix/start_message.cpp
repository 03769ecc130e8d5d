// Start-up messages on the standard streams only: the terminal on Linux, the console in the
// browser.
#include "platform/start_message.h"

#include <cstdio>

void start_message(const std::string& text, bool refusal) {
    std::FILE* stream = refusal ? stderr : stdout;
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}
