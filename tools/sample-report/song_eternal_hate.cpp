// Song 1, "eternal hate": A minor at 125 bpm, saw pads and a plucked arpeggio over four to the
// floor, a lead with its echo, a breakdown and a second build.
#include "tools/sample-report/song_composer.h"
#include "tools/sample-report/song_scores.h"
#include "tools/sample-report/song_synth.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace compose;
using namespace synth;

// Composes one complete song as a module of eight patterns on twelve channels. The instruments are
// made first, and their numbers travel in a struct to helpers that each write one layer, such as
// drums, bass or harmony, into a given pattern. The score then calls these helpers for each
// section and changes individual cells afterwards, so the layer calls must come before the fades
// and clearing that rework them. The channel values index cells directly, and the three pad
// channels must stay adjacent because pads() counts up from the first. The play order finally
// strings the patterns together, using the two verses twice.
enum Channel { KICK, SNARE, HAT, BASS, PAD1, PAD2, PAD3, ARP, LEAD, ECHO, CRASH, OPEN };

// Holds the numbers add_instrument returned, which count from 1; notes must use these and not
// channel values.
struct Instruments {
    int kick, snare, hat, open_hat, crash, bass, pad, pluck, lead, echo;
};

Instruments add_instruments(Composer& c) {
    Rng rng(0xe7e4a1);
    const int loop16 = PERIOD * 128;
    Instruments in;
    in.kick = c.add_instrument(one_shot("kick", kick(1.0, 0.45), 64));
    in.snare = c.add_instrument(one_shot("snare", snare(rng, 185, 0.3), 50));
    in.hat = c.add_instrument(one_shot("closed hat", cymbal(rng, 45, 0.1), 34, 150));
    in.open_hat = c.add_instrument(one_shot("open hat", cymbal(rng, 9, 0.45), 30, 150));
    in.crash = c.add_instrument(one_shot("crash", cymbal(rng, 2.2, 1.8), 34, 110));
    in.bass = c.add_instrument(with_envelope(looped("sub bass", bass_cycle(0.7), 56),
                                             {{0, 64}, {8, 44}, {20, 26}, {40, 0}}, -1, 0));
    // The envelope climbs from 0 to 64 over 14 ticks, more than two rows of six, which is the
    // swell that later chords glide through without restarting.
    in.pad = c.add_instrument(
        with_envelope(looped("saw pad", saw_stack({127, 128, 129}, loop16, 48, 14), 34, 128),
                      {{0, 0}, {14, 64}, {16, 64}, {44, 0}}, 2, 0x180));
    // The pluck's filter delay flattens it a little.
    in.pluck =
        c.add_instrument(with_finetune(one_shot("pluck", pluck(rng, 0.6, 0.996), 40, 80), 9));
    in.lead = c.add_instrument(
        with_envelope(looped("lead", pulse_stack({128, 129}, loop16, 40, 0.5), 40, 150),
                      {{0, 64}, {6, 54}, {16, 46}, {40, 0}}, 2, 0x200));
    // Same waveform and envelope as the lead; only the name and the last argument to looped
    // differ, 60 against 150.
    in.echo = c.add_instrument(
        with_envelope(looped("lead echo", pulse_stack({128, 129}, loop16, 40, 0.5), 40, 60),
                      {{0, 64}, {6, 54}, {16, 46}, {40, 0}}, 2, 0x200));
    return in;
}

// Each switch adds a layer on its own channel, except the fill, which shares the snare's. Note 49
// is C-4, used for every hit but the raised ones in the fill.
void drums(Composer& c, const Instruments& in, int p, bool kick_on, bool snare_on, bool hats,
           bool fill) {
    for (int row = 0; row < ROWS; ++row) {
        if (kick_on && row % 4 == 0)
            c.note(p, row, KICK, 49, in.kick, 64);
        // Beats two and four of each bar.
        if (snare_on && (row % 16 == 4 || row % 16 == 12))
            c.note(p, row, SNARE, 49, in.snare, 56);
        if (hats && row % 4 == 2)
            c.note(p, row, HAT, 49, in.hat, 44);
        else if (hats && row % 2 == 1)
            c.note(p, row, HAT, 49, in.hat, 22);
        // The open hat has its own channel, so it sounds together with the closed hat on the same
        // row.
        if (hats && row % 16 == 14)
            c.note(p, row, OPEN, 49, in.open_hat, 36);
    }
    // Runs after the main loop so that the roll wins on row 60, where a regular snare hit may
    // already stand: 46 replaces 56. The roll rises from 30 to 58, with odd rows two semitones
    // higher.
    if (fill)
        for (int row = 56; row < ROWS; ++row)
            c.note(p, row, SNARE, row % 2 ? 51 : 49, in.snare, 30 + (row - 56) * 4);
}

// Plays the root of each bar's chord on the rows between kicks, with odd rows 12 quieter. A volume
// of 52 gives 40, 52, 40 after each kick. Keep it at 12 or more, since note() treats a negative
// volume as unset.
void bassline(Composer& c, const Instruments& in, int p, const Progression& prog, int volume) {
    for (int row = 0; row < ROWS; ++row) {
        const int root = prog[static_cast<size_t>(row / 16)].root;
        if (row % 4 == 0)
            continue; // the kick's place
        // Two rows before the next bar the bass jumps up an octave.
        const int n = row % 16 == 14 ? root + 12 : root;
        c.note(p, row, BASS, n, in.bass, row % 4 == 2 ? volume : volume - 12);
    }
}

void crash(Composer& c, const Instruments& in, int p) {
    c.note(p, 0, CRASH, 49, in.crash, 48);
}

// The pads and the arpeggio that every pattern has, over one progression.
void harmony(Composer& c, const Instruments& in, int p, const Progression& prog, int pad_volume,
             int arp_volume) {
    // Sixteen steps, so the figure starts afresh with each bar's chord. Steps 3 and 4 lie past a
    // three-note chord and sound its first two tones an octave higher.
    static const std::vector<int> arp_shape = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};
    pads(c, p, PAD1, in.pad, prog, pad_volume);
    arpeggio(c, p, ARP, in.pluck, prog, arp_volume, arp_shape);
}

// Each string line is one bar of sixteen tokens. This theme ends without a release because the
// next pattern in the order opens with a new lead note on row 0.
const std::string THEME1 = "A4 . . . . . C5 . E5 . . . D5 . C5 . "
                           "A4 . . . . . . . . . . . G4 . A4 . "
                           "G4 . . . . . E4 . G4 . . . C5 . B4 . "
                           "B4 . . . . . . . D5 . . . B4 . G4 . ";
// Written over prog_b: the G#4 of the last bar belongs to its E chord. The closing release stops
// the lead before the outro, which has no lead part.
const std::string THEME2 = "E5 . . . . . D5 . C5 . . . B4 . C5 . "
                           "A4 . . . . . F4 . A4 . . . C5 . . . "
                           "D5 . . . . . B4 . G4 . . . D5 . E5 . "
                           "E5 . . . . . . . G#4 . . . B4 . . - ";
// Written over prog_c, and released at the end because the second build has no lead.
const std::string LAMENT = "F5 . . . . . . . E5 . . . D5 . . . "
                           "E5 . . . . . . . C5 . . . . . . . "
                           "C5 . . . . . . . A4 . . . C5 . . . "
                           "B4 . . . . . . . G#4 . . . . . . - ";

} // namespace

XmModule score_eternal_hate() {
    // The channel count must cover the highest Channel value, OPEN, which is 11.
    XmModule m = new_song("eternal hate", 12, 125);
    Composer c(m);
    const Instruments in = add_instruments(c);
    // Every chord needs exactly three tones, one for each pad channel; a fourth would fall on ARP.
    // Neighbouring chords keep their voices close, so from A minor to F only E4 moves, up to F4.
    const Progression prog_a = {chord("A1", {"A3", "C4", "E4"}), chord("F1", {"A3", "C4", "F4"}),
                                chord("C2", {"G3", "C4", "E4"}), chord("G1", {"G3", "B3", "D4"})};
    const Progression prog_b = {chord("A1", {"A3", "C4", "E4"}), chord("F1", {"A3", "C4", "F4"}),
                                chord("G1", {"G3", "B3", "D4"}), chord("E1", {"G#3", "B3", "E4"})};
    const Progression prog_c = {chord("D2", {"A3", "D4", "F4"}), chord("A1", {"A3", "C4", "E4"}),
                                chord("F1", {"A3", "C4", "F4"}), chord("E1", {"G#3", "B3", "E4"})};

    // 0 intro: pads and the arpeggio fading in.
    const int intro = c.new_pattern();
    crash(c, in, intro);
    harmony(c, in, intro, prog_a, 52, 30);
    // Must follow harmony, which writes its own volumes. This ramp goes from 10 to 41 without
    // accents; from row 32 the pattern of 30, 16, 23, 16 returns.
    for (int row = 0; row < 32; ++row)
        c.volume(intro, row, ARP, 10 + row);
    // 1 build: kick, bass and hats join; a snare roll leads in.
    const int build = c.new_pattern();
    harmony(c, in, build, prog_a, 52, 42);
    drums(c, in, build, true, false, true, true);
    bassline(c, in, build, prog_a, 44);
    // 2 groove: everything but the lead.
    const int groove = c.new_pattern();
    crash(c, in, groove);
    harmony(c, in, groove, prog_a, 48, 44);
    drums(c, in, groove, true, true, true, false);
    bassline(c, in, groove, prog_a, 52);
    // 3 and 4: the two halves of the theme.
    const int verse1 = c.new_pattern();
    crash(c, in, verse1);
    harmony(c, in, verse1, prog_a, 44, 34);
    drums(c, in, verse1, true, true, true, false);
    bassline(c, in, verse1, prog_a, 52);
    c.melody(verse1, LEAD, in.lead, THEME1, 52, ECHO, in.echo);
    const int verse2 = c.new_pattern();
    harmony(c, in, verse2, prog_b, 44, 34);
    drums(c, in, verse2, true, true, true, true);
    bassline(c, in, verse2, prog_b, 52);
    c.melody(verse2, LEAD, in.lead, THEME2, 52, ECHO, in.echo);
    // 5 breakdown: no drums, the lament over the pads.
    const int breakdown = c.new_pattern();
    crash(c, in, breakdown);
    harmony(c, in, breakdown, prog_c, 56, 24);
    c.melody(breakdown, LEAD, in.lead, LAMENT, 48, ECHO, in.echo);
    // One bass note a bar, on the downbeat that bassline() leaves empty for the kick.
    for (int row = 0; row < ROWS; row += 16)
        c.note(breakdown, row, BASS, prog_c[static_cast<size_t>(row / 16)].root, in.bass, 40);
    // 6 second build: the snare doubles its pace towards the drop.
    const int build2 = c.new_pattern();
    harmony(c, in, build2, prog_b, 50, 40);
    bassline(c, in, build2, prog_b, 46);
    for (int row = 0; row < ROWS; ++row) {
        if (row % 4 == 0)
            c.note(build2, row, KICK, 49, in.kick, 60);
        // Hits come every 4 rows up to row 31, every 2 up to row 47, then on every row. The volume
        // grows from 24 on row 0 to 45 on row 32, and note() caps the last two rows at 64.
        const int every = row < 32 ? 4 : (row < 48 ? 2 : 1);
        if (row % every == 0)
            c.note(build2, row, SNARE, 49, in.snare, 24 + row * 2 / 3);
    }
    // 7 outro: the groove thins out to the pads alone.
    const int outro = c.new_pattern();
    crash(c, in, outro);
    harmony(c, in, outro, prog_a, 48, 36);
    // Eight kicks fade from 60 to 32 over the first two bars.
    for (int row = 0; row < 32; ++row)
        if (row % 4 == 0)
            c.note(outro, row, KICK, 49, in.kick, 60 - row);
    bassline(c, in, outro, prog_a, 40);
    for (int row = 32; row < ROWS; ++row) {
        // bassline() fills all four bars, so the second half is emptied after it. The arpeggio
        // keeps its notes and fades from 36 to 5.
        c.cell(outro, row, BASS) = XmCell{};
        c.volume(outro, row, ARP, std::max(0, 36 - (row - 32)));
    }

    // Entries are pattern indices, so a change to either verse is heard both times it plays.
    m.order = {intro, build, groove, verse1, verse2, breakdown, build2, verse1, verse2, outro};
    // Counts positions in the order, not patterns: after the outro, playback returns to the groove
    // and skips the intro and build.
    m.restart = 2;
    return m;
}
