// The credits and music pages typeset in the look in force, from credits.txt and the songs'
// titles and artists.
#pragma once

#include "tools/tarnholm-make/make_style.h"
#include "tools/tarnholm-make/make_text.h"

#include <string>
#include <vector>

// The credits page; false with "credits.txt:LINE: what" in *error when the credits run past
// the foot of the page (by how many lines).
bool sections_credits(const CreditsText& credits, Picture* page, std::string* error);
// The music page with a card for each of songs 1 and 2 that has a title (songs holds songs
// 1 to 3; the third stays hidden); hidden_song says whether the third exists.
Picture sections_music(const std::vector<SongText>& songs, bool hidden_song);
