// Notes, chords and patterns for the sample songs. Every cell is written through Composer, so
// a pattern's rows and channels are checked in one place.
#include "tools/sample-report/song_composer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Builds songs in a fixed sequence: new_song sets the channel count, new_pattern sizes a grid from
// it, and the writers then fill that grid's cells. melody reads text at one token a row, while
// pads and arpeggio take their notes from a progression at one chord per sixteen rows. A later
// write replaces just the fields it sets, so callers can layer or reshape earlier cells. The
// key-off value sits just above the playable XM notes, 1 to 96.
constexpr uint8_t KEY_OFF = 97;

// The words of a text separated by runs of spaces.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> tokens;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        // Trailing spaces leave at equal to end, so they add no empty token.
        if (end > at)
            tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

} // namespace

namespace compose {

int note_of(const std::string& name) {
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semitone = semitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#')
        ++semitone, ++at;
    else if (name[at] == 'b')
        --semitone, ++at;
    if (at >= name.size() || name[at] < '0' || name[at] > '7')
        return 0;
    // "A4" gives 1 + 48 + 9 = 58, and "Bb2" gives 1 + 24 + 10 = 35.
    return 1 + 12 * (name[at] - '0') + semitone;
}

Chord chord(const char* root, std::initializer_list<const char*> tones) {
    Chord c{note_of(root), {}};
    for (const char* t : tones)
        c.tones.push_back(note_of(t));
    return c;
}

XmModule new_song(const char* name, int channels, int bpm) {
    XmModule m;
    m.name = name;
    m.channels = channels;
    // At 125 bpm a tick lasts 2.5 / 125 s = 20 ms, so six make a 120 ms row, a quarter of the 480
    // ms beat.
    m.speed = 6;
    m.bpm = bpm;
    return m;
}

int Composer::add_instrument(XmInstrument instrument) {
    module_.instruments.push_back(std::move(instrument));
    return static_cast<int>(module_.instruments.size());
}

int Composer::new_pattern() {
    XmPattern p;
    p.rows = ROWS;
    // The grid takes the channel count of this moment, and cell() indexes with the same count, so
    // it must not change afterwards.
    p.cells.resize(static_cast<size_t>(ROWS) * module_.channels);
    module_.patterns.push_back(p);
    return static_cast<int>(module_.patterns.size()) - 1;
}

// Cells lie row by row: with 12 channels, row 2 channel 3 is cell 27. Channel 12 would land on the
// next row, so keep it below the channel count.
XmCell& Composer::cell(int pattern, int row, int channel) {
    return module_.patterns[static_cast<size_t>(pattern)]
        .cells[static_cast<size_t>(row) * module_.channels + channel];
}

void Composer::note(int pattern, int row, int channel, int note, int instrument, int volume,
                    int effect, int param) {
    if (row < 0 || row >= ROWS || note <= 0)
        return;
    XmCell& c = cell(pattern, row, channel);
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    // The XM volume column holds 0x10 to 0x50 for volumes 0 to 64; 0 leaves it empty.
    c.volume = volume < 0 ? 0 : static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
    // With neither given, an effect already in the cell stays.
    if (effect || param) {
        c.effect = static_cast<uint8_t>(effect);
        c.param = static_cast<uint8_t>(param);
    }
}

void Composer::effect(int pattern, int row, int channel, int effect, int param) {
    XmCell& c = cell(pattern, row, channel);
    c.effect = static_cast<uint8_t>(effect);
    c.param = static_cast<uint8_t>(param);
}

void Composer::volume(int pattern, int row, int channel, int volume) {
    cell(pattern, row, channel).volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
}

void Composer::off(int pattern, int row, int channel) {
    cell(pattern, row, channel).note = KEY_OFF;
}

void Composer::melody(int pattern, int channel, int instrument, const std::string& text, int volume,
                      int echo_channel, int echo_instrument) {
    const std::vector<std::string> tokens = split_words(text);
    // Counting before the first write leaves the pattern untouched when this throws.
    if (tokens.size() != ROWS)
        throw std::runtime_error("a melody needs 64 steps: " + text);
    int held = 0;
    for (int row = 0; row < ROWS; ++row) {
        const std::string& t = tokens[static_cast<size_t>(row)];
        if (t == "-") {
            off(pattern, row, channel);
            // Far enough below zero that dots after a release cannot reach the vibrato within 64
            // rows.
            held = -1000;
        } else if (t == ".") {
            // A note on row 0 gets vibrato from row 4, its fourth dot.
            if (++held >= 4 && held > 0)
                effect(pattern, row, channel, 4, 0x34);
        } else {
            note(pattern, row, channel, note_of(t), instrument, volume);
            held = 0;
            // Only note starts are echoed, at two fifths of the volume: 52 becomes 20.
            if (echo_channel >= 0 && row + 3 < ROWS)
                note(pattern, row + 3, echo_channel, note_of(t), echo_instrument, volume * 2 / 5);
        }
    }
}

void pads(Composer& c, int p, int first_channel, int instrument, const Progression& prog,
          int volume) {
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& ch = prog[static_cast<size_t>(bar)];
        for (size_t v = 0; v < ch.tones.size(); ++v) {
            // Later bars pass instrument 0 and no volume with effect 3, tone portamento, so the
            // sounding note slides to the new pitch.
            if (bar == 0)
                c.note(p, 0, first_channel + static_cast<int>(v), ch.tones[v], instrument, volume);
            else
                c.note(p, bar * 16, first_channel + static_cast<int>(v), ch.tones[v], 0, -1, 3,
                       0x30);
        }
    }
}

void arpeggio(Composer& c, int p, int channel, int instrument, const Progression& prog, int volume,
              const std::vector<int>& shape) {
    for (int row = 0; row < ROWS; ++row) {
        const Chord& ch = prog[static_cast<size_t>(row / 16)];
        const int step = shape[static_cast<size_t>(row) % shape.size()];
        // With three tones, step 4 picks tone 1 and adds 12 + 12, two octaves up.
        const int tone = ch.tones[static_cast<size_t>(step) % ch.tones.size()] + 12 +
                         12 * (step / static_cast<int>(ch.tones.size()));
        const int accent = row % 4 == 0 ? 0 : (row % 2 ? -14 : -7);
        // The floor matters because note() takes a negative volume as none given. At volume 44
        // each beat runs 44, 30, 37, 30.
        c.note(p, row, channel, tone, instrument, std::max(0, volume + accent));
    }
}

} // namespace compose
