// The report's songs: tracker modules in any format libopenmpt reads, checked by loading them
// and named by their own title and artist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SongFacts {
    std::string title;  // the module's own, or empty
    std::string artist; // the module's own, or empty
    std::string format; // as libopenmpt names it, "xm", "it", "mod", ...
};

// Loads the module with libopenmpt; false (reason in *why) when it cannot be read. Memory
// running out throws std::bad_alloc, as it would for any other step.
bool songs_inspect(const std::vector<uint8_t>& bytes, SongFacts* facts, std::string* why);
