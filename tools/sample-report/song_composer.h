// The sample songs' composer: notes by name, chords, and a module's patterns filled note by
// note, from written melodies or from chord progressions as pads and arpeggios.
#pragma once

#include "tools/xm/xm_writer.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace compose {

constexpr int ROWS = 64; // rows per pattern: four bars of sixteenth notes

// A note name such as "A4", "C#5" or "Bb2" as an XM note (C-4 = 49); 0 for anything else.
int note_of(const std::string& name);

struct Chord {
    int root;               // bass note
    std::vector<int> tones; // pad voicing, low to high
};

// The chord of a root and its tones, all given by name.
Chord chord(const char* root, std::initializer_list<const char*> tones);

// Four chords a pattern, one a bar.
using Progression = std::vector<Chord>;

// A song with six ticks a row, so a row is a sixteenth note at the given tempo.
XmModule new_song(const char* name, int channels, int bpm);

// Writes into one module: its instruments and the cells of its patterns. Every instrument is
// called by the number add_instrument gave it.
class Composer {
public:
    explicit Composer(XmModule& module) : module_(module) {}

    // Appends an instrument; returns the number notes play it by (1 for the first).
    int add_instrument(XmInstrument instrument);
    // Appends an empty pattern of ROWS rows; returns its index.
    int new_pattern();
    // The cell of a pattern (an index from new_pattern) at row 0-63 and channel.
    XmCell& cell(int pattern, int row, int channel);

    // A note with its volume (0-64, -1 for the sample's own) and an optional effect. A row
    // outside the pattern or a note of 0 writes nothing.
    void note(int pattern, int row, int channel, int note, int instrument, int volume = -1,
              int effect = 0, int param = 0);
    // Sets the cell's effect and its parameter, leaving its note.
    void effect(int pattern, int row, int channel, int effect, int param);
    // Sets the cell's volume (clamped to 0-64), leaving its note.
    void volume(int pattern, int row, int channel, int volume);
    // Releases the channel's note at the row.
    void off(int pattern, int row, int channel);
    // A melody written as sixteen tokens a bar: a note name starts a note, "." holds it,
    // "-" releases it. Held notes get a gentle vibrato after their first few rows; with
    // echo_channel set, the line is repeated three rows later, quieter, on that channel.
    // Throws std::runtime_error when the text is not 64 tokens.
    void melody(int pattern, int channel, int instrument, const std::string& text, int volume,
                int echo_channel = -1, int echo_instrument = 0);

private:
    XmModule& module_;
};

// Pads on three channels from first_channel, one chord a bar; the first chord of the pattern
// is struck, the others glide into place so the pad never restarts its swell.
void pads(Composer& c, int p, int first_channel, int instrument, const Progression& prog,
          int volume);
// An arpeggio of sixteenth notes through the chord's tones an octave up, stepping through
// them in the order shape gives (indices past the tones climb another octave).
void arpeggio(Composer& c, int p, int channel, int instrument, const Progression& prog, int volume,
              const std::vector<int>& shape);

} // namespace compose
