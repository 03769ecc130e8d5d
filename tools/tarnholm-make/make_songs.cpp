#include "tools/tarnholm-make/make_songs.h"

#include <libopenmpt/libopenmpt.hpp>

#include <new>
#include <sstream>

bool songs_inspect(const std::vector<uint8_t>& bytes, SongFacts* facts, std::string* why) {
    std::ostringstream log; // libopenmpt's notes on odd files are not the tool's output
    try {
        openmpt::module song(bytes, log);
        facts->title = song.get_metadata("title");
        facts->artist = song.get_metadata("artist");
        facts->format = song.get_metadata("type");
        return true;
    } catch (const std::bad_alloc&) {
        throw; // not the module's fault: the tool reports memory running out itself
    } catch (const std::exception& e) { // openmpt::exception among them
        *why = std::string("libopenmpt cannot read it as a module (") + e.what() + ")";
    }
    return false;
}
