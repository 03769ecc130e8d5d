// Song 3, the hidden one: E minor at 172 bpm, breakbeats and a reese bass under chip
// arpeggios, random plucked runs, zaps and stabs.
#include "tools/sample-report/song_composer.h"
#include "tools/sample-report/song_scores.h"
#include "tools/sample-report/song_synth.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace compose;
using namespace synth;

// RUN2 carries the echoes of RUN, so that an echo does not cut off the note being played. The
// riser and the zaps share FX, where a new note ends the last one; no pattern below uses both.
enum Channel { KICK, SNARE, HAT, BASS, ARP, RUN, FX, STAB, CRASH, RUN2 };

struct Instruments {
    int kick, snare, hat, crash, bass, arp, zap, riser, pluck;
};

Instruments add_instruments(Composer& c) {
    // Snare, hat, crash, riser and pluck take their noise from this generator in the order they
    // are built, so moving one alters those after it.
    Rng rng(0x5e4417);
    const int loop = PERIOD * 128;
    Instruments in;
    in.kick = c.add_instrument(one_shot("kick", kick(1.3, 0.3), 64));
    in.snare = c.add_instrument(one_shot("snare", snare(rng, 220, 0.22), 54));
    in.hat = c.add_instrument(one_shot("hat", cymbal(rng, 70, 0.06), 28, 160));
    in.crash = c.add_instrument(one_shot("crash", cymbal(rng, 2.5, 1.5), 34, 100));
    // Three saws at 126, 128 and 130 cycles a loop lie about 27 cents apart. Neighbours drift
    // through each other twice per loop, which gives the slow beating, and the whole counts keep
    // the loop seamless.
    in.bass = c.add_instrument(
        with_envelope(looped("reese", saw_stack({126, 128, 130}, loop, 40, 20), 44),
                      {{0, 64}, {2, 60}, {30, 50}}, 2, 0x400));
    in.arp = c.add_instrument(
        with_envelope(looped("arp square", pulse_stack({128}, loop, 36, 0.5), 30, 100),
                      {{0, 64}, {3, 40}, {8, 30}}, 2, 0x600));
    // Both voices have the same pitch but start at different phases, which colours the tone
    // without any beating. The envelope ends at 0 on tick 14, so the looped wave falls silent by
    // itself.
    in.zap = c.add_instrument(
        with_envelope(looped("zap", pulse_stack({128, 128}, loop, 30, 0.2), 34, 170),
                      {{0, 64}, {6, 30}, {14, 0}}, -1, 0));
    in.riser = c.add_instrument(one_shot("riser", riser(rng, 2.7), 40));
    // The averaging in pluck() makes its real period 128.5 samples rather than 128, about 7 cents
    // flat. A finetune of 9/128 of a semitone, also about 7 cents, brings it back in tune.
    in.pluck =
        c.add_instrument(with_finetune(one_shot("pluck", pluck(rng, 0.4, 0.993), 40, 140), 9));
    return in;
}

// The arpeggio effect plays the chord from its root: the root in the fifth octave, then
// the third (major or minor) and the fifth above it.
int arp_base(const Chord& ch) {
    // Lifts the root by octaves until it reaches C5 or above: E1 becomes E5 after four steps. A
    // root already that high is left alone.
    int n = ch.root;
    while (n < note_of("C5"))
        n += 12;
    return n;
}

int arp_param(const Chord& ch) {
    // Compares pitch classes, so the third counts in whichever octave it lies. C2 with E4, G4, C5
    // contains an E and gives 0x47, meaning 4 and 7 semitones up; a chord without a major third is
    // treated as minor, 0x37.
    const bool major = std::any_of(ch.tones.begin(), ch.tones.end(),
                                   [&](int t) { return t % 12 == (ch.root + 4) % 12; });
    return major ? 0x47 : 0x37;
}

void breakbeat(Composer& c, const Instruments& in, int p, bool busy) {
    // Offsets into a two-bar phrase of 32 rows, which the loop below lays down twice; 16 + n is
    // row n of its second bar.
    static const int kicks[] = {0, 10, 16 + 2, 16 + 10};
    static const int snares[] = {4, 12, 16 + 4, 16 + 7, 16 + 12, 16 + 14};
    for (int half = 0; half < 2; ++half) {
        for (int k : kicks)
            c.note(p, half * 32 + k, KICK, 49, in.kick, 64);
        // Snares on multiples of 4 are the backbeat. The others, at 23 and 30, are ghost notes:
        // softer and two semitones higher.
        for (int s : snares)
            c.note(p, half * 32 + s, SNARE, s % 4 == 0 ? 49 : 51, in.snare, s % 4 == 0 ? 60 : 36);
    }
    for (int row = 0; row < ROWS; ++row)
        if (busy || row % 2 == 0)
            c.note(p, row, HAT, 49, in.hat, row % 2 ? 22 : 38);
}

void reese(Composer& c, const Instruments& in, int p, const Progression& prog) {
    for (int bar = 0; bar < 4; ++bar) {
        const int root = prog[static_cast<size_t>(bar)].root + 12;
        c.note(p, bar * 16, BASS, root, in.bass, 60);
        // Effect 3 glides from the sounding note to the new one instead of striking it afresh, so
        // row 10 bends up towards the octave and row 12 back towards the root. It needs the note
        // at the start of the bar to slide from.
        c.note(p, bar * 16 + 10, BASS, root + 12, in.bass, 50, 3, 0x20);
        c.note(p, bar * 16 + 12, BASS, root, in.bass, 56, 3, 0x20);
    }
}

// Chords as fast arpeggios (the effect cycles the note every tick), one hit a beat.
void chip_arp(Composer& c, const Instruments& in, int p, const Progression& prog, int volume) {
    for (int row = 0; row < ROWS; ++row) {
        const Chord& ch = prog[static_cast<size_t>(row / 16)];
        // Strikes at rows 0, 4, 8, 12 and 14 of a bar. The rows between must repeat the effect,
        // since an arpeggio lasts only for the row that carries it.
        if (row % 4 == 0 || row % 16 == 14)
            c.note(p, row, ARP, arp_base(ch), in.arp, volume, 0, arp_param(ch));
        else
            c.effect(p, row, ARP, 0, arp_param(ch));
    }
}

// Wild runs: a random walk over the scale in sixteenths, octave jumps and slides.
void runs(Composer& c, const Instruments& in, int p, uint64_t seed, int volume) {
    // The natural minor scale with the raised seventh added, eight notes to the octave, which is
    // why degree is split by 8 below.
    static const int scale[] = {0, 2, 3, 5, 7, 8, 10, 11};
    Rng walk(seed);
    int degree = 7;
    for (int row = 0; row < ROWS; ++row) {
        // The last two rows of a bar are often left empty so that the run breathes. A skipped row
        // also leaves degree where it was.
        if (row % 16 >= 14 && walk.uniform() < 0.7f)
            continue;
        // The limit of 20 holds the walk under three octaves: 20 is octave 2, scale step 4, or 31
        // semitones above E4, which is B6.
        degree = std::clamp(degree + walk.below(5) - 2, 0, 20);
        const int n = note_of("E4") + 12 * (degree / 8) + scale[degree % 8];
        const bool slide = walk.uniform() < 0.15f;
        c.note(p, row, RUN, n, in.pluck, row % 4 == 0 ? volume : volume - 10, slide ? 3 : 0,
               slide ? 0x60 : 0);
        // A quiet echo an octave higher, two rows late; the test keeps it from being written past
        // the end of the pattern.
        if (row + 2 < ROWS)
            c.note(p, row + 2, RUN2, n + 12, in.pluck, volume / 3);
    }
}

void zaps(Composer& c, const Instruments& in, int p) {
    for (int row = 6; row < ROWS; row += 16) {
        c.note(p, row, FX, note_of("E6"), in.zap, 40, 2, 0x30);
        // The downward slide acts only on rows that carry it, so it is repeated to let the pitch
        // fall over three rows. The last zap starts at row 54, so the extra rows stay inside the
        // pattern.
        c.effect(p, row + 1, FX, 2, 0x30);
        c.effect(p, row + 2, FX, 2, 0x30);
    }
}

void stabs(Composer& c, const Instruments& in, int p, const Progression& prog) {
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& ch = prog[static_cast<size_t>(bar)];
        // The chord is broken downwards on a single channel, each note cutting off the one before:
        // B5, G5, E5 for the first chord. It needs three tones in the chord.
        c.note(p, bar * 16, STAB, ch.tones[2] + 12, in.pluck, 50);
        c.note(p, bar * 16 + 3, STAB, ch.tones[1] + 12, in.pluck, 40);
        c.note(p, bar * 16 + 6, STAB, ch.tones[0] + 12, in.pluck, 44);
    }
}

} // namespace

XmModule score_sekrit() {
    XmModule m = new_song("sekrit", 10, 172);
    Composer c(m);
    const Instruments in = add_instruments(c);
    const Progression prog_a = {chord("E1", {"E4", "G4", "B4"}), chord("C2", {"E4", "G4", "C5"}),
                                chord("D2", {"D4", "F#4", "A4"}),
                                chord("B1", {"D#4", "F#4", "B4"})};
    const Progression prog_b = {chord("E1", {"E4", "G4", "B4"}), chord("G1", {"D4", "G4", "B4"}),
                                chord("A1", {"E4", "A4", "C5"}), chord("B1", {"D#4", "F#4", "B4"})};

    const int intro = c.new_pattern();
    chip_arp(c, in, intro, prog_a, 40);
    c.note(intro, 0, FX, 49, in.riser, 40);
    c.note(intro, 32, FX, 49, in.riser, 50);
    const int drop = c.new_pattern();
    c.note(drop, 0, CRASH, 49, in.crash, 50);
    breakbeat(c, in, drop, false);
    reese(c, in, drop, prog_a);
    chip_arp(c, in, drop, prog_a, 34);
    const int wild1 = c.new_pattern();
    c.note(wild1, 0, CRASH, 49, in.crash, 44);
    breakbeat(c, in, wild1, true);
    reese(c, in, wild1, prog_a);
    // The seed alone decides the melody, so the four wild patterns each get a run of their own
    // that comes out the same on each build.
    runs(c, in, wild1, 11, 50);
    zaps(c, in, wild1);
    const int wild2 = c.new_pattern();
    breakbeat(c, in, wild2, true);
    reese(c, in, wild2, prog_b);
    runs(c, in, wild2, 23, 50);
    stabs(c, in, wild2, prog_b);
    const int wild3 = c.new_pattern();
    c.note(wild3, 0, CRASH, 49, in.crash, 44);
    breakbeat(c, in, wild3, true);
    reese(c, in, wild3, prog_a);
    runs(c, in, wild3, 37, 52);
    chip_arp(c, in, wild3, prog_a, 28);
    const int wild4 = c.new_pattern();
    breakbeat(c, in, wild4, true);
    reese(c, in, wild4, prog_b);
    runs(c, in, wild4, 41, 52);
    zaps(c, in, wild4);
    stabs(c, in, wild4, prog_b);
    const int breakdown = c.new_pattern();
    chip_arp(c, in, breakdown, prog_b, 38);
    stabs(c, in, breakdown, prog_b);
    c.note(breakdown, 0, FX, 49, in.riser, 34);
    c.note(breakdown, 32, FX, 49, in.riser, 48);
    // A snare roll that swells from 20 at row 48 to 50 at row 63 and leads into the drop that
    // follows in the order. The channel is free because this pattern has no breakbeat.
    for (int row = 48; row < ROWS; ++row)
        c.note(breakdown, row, SNARE, 49, in.snare, 20 + (row - 48) * 2);

    m.order = {intro,     drop, wild1, wild2, wild3, wild4,
               breakdown, drop, wild3, wild4, wild1, wild2};
    // Looping returns to the drop and skips the intro.
    m.restart = 1;
    return m;
}
