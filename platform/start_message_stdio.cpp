// Start-up messages on Linux: the terminal's streams only.
#include "platform/start_message.h"

#include <cstdio>

void start_message(const std::string& text, bool refusal) {
    std::FILE* stream = refusal ? stderr : stdout;
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}
