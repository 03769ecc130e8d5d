// Song 2, "kav_dot": C major at 110 bpm, a light groove of kick, claps, hats and shaker under
// electric-piano chords, bells and a chip lead.
#include "tools/sample-report/song_composer.h"
#include "tools/sample-report/song_scores.h"
#include "tools/sample-report/song_synth.h"

#include <string>

namespace {

using namespace compose;
using namespace synth;

// The ten values match the 10 given to new_song. KEYS1 to KEYS3 must stay consecutive, because
// keys() finds a voice's channel by adding its index to KEYS1.
enum Channel { KICK, CLAP, HAT, SHAKE, BASS, KEYS1, KEYS2, KEYS3, BELL, LEAD };

struct Instruments {
    int kick, clap, hat, shaker, bass, keys, bell, lead;
};

Instruments add_instruments(Composer& c) {
    // The clap, hat and shaker draw from this one generator in turn, so reordering them or adding
    // a draw between them changes the waves that follow. The fixed seed keeps the sounds the same
    // from run to run.
    Rng rng(0x6a5d07);
    // 8192 samples. The bass fits 64 cycles into it, which is 128 samples a cycle and so the pitch
    // of C-4; the lead keeps that pitch with 128 cycles in twice the length.
    const int loop = PERIOD * 64;
    Instruments in;
    in.kick = c.add_instrument(one_shot("kick", kick(0.7, 0.35), 60));
    in.clap = c.add_instrument(one_shot("clap", clap(rng), 44));
    in.hat = c.add_instrument(one_shot("hat", cymbal(rng, 55, 0.08), 30, 170));
    in.shaker = c.add_instrument(
        one_shot("shaker", noise(rng, static_cast<size_t>(0.07 * RATE), 0.2), 18, 90));
    // The sample loops, but the envelope falls to 0 at tick 24 with no sustain point, so a bass
    // note dies away without a key-off.
    in.bass =
        c.add_instrument(with_envelope(looped("square bass", pulse_stack({64}, loop, 24, 0.5), 40),
                                       {{0, 64}, {4, 40}, {12, 20}, {24, 0}}, -1, 0));
    in.keys = c.add_instrument(one_shot("e-piano", bell(1.0, 1.4, 1.6), 40, 110));
    in.bell = c.add_instrument(one_shot("bell", bell(4.0, 1.8, 1.4), 36, 150));
    // Sustain index 2 is the point {30, 40}: a held note stays at level 40, and after key-off it
    // runs on to 0 while the fade-out also lowers it.
    in.lead = c.add_instrument(
        with_envelope(looped("chip lead", pulse_stack({128}, loop * 2, 36, 0.25), 32, 128),
                      {{0, 64}, {8, 50}, {30, 40}, {60, 0}}, 2, 0x300));
    return in;
}

// Kicks, hats and shaker in every bar; the claps on two and four only when full.
void groove(Composer& c, const Instruments& in, int p, bool full) {
    // Row offsets within a bar of 16 rows, so bar 1 has its kicks at rows 16, 22 and 26. Note 49
    // is C-4, at which a sample plays at the rate it was made.
    static const int kicks[] = {0, 6, 10};
    for (int bar = 0; bar < 4; ++bar) {
        const int b = bar * 16;
        for (int k : kicks)
            c.note(p, b + k, KICK, 49, in.kick, k == 0 ? 64 : 50);
        if (full) {
            c.note(p, b + 4, CLAP, 49, in.clap, 56);
            c.note(p, b + 12, CLAP, 49, in.clap, 56);
        }
        // Hats take the even rows and the shaker the odd ones, filling all sixteen between them.
        // The accents fall on r = 2, 6, 10, 14 for the hats and on 3, 7, 11, 15 for the shaker.
        for (int r = 0; r < 16; r += 2)
            c.note(p, b + r, HAT, 49, in.hat, r % 4 == 2 ? 40 : 22);
        for (int r = 1; r < 16; r += 2)
            c.note(p, b + r, SHAKE, 49, in.shaker, r % 4 == 3 ? 44 : 24);
    }
}

// The chord's root, its fifth and its octave in a syncopated figure.
void bass(Composer& c, const Instruments& in, int p, const Progression& prog) {
    // Pairs of row offset and semitones above the root. With E2 in bar 1, {6, 7} puts a B2 at row
    // 22. The progression must hold at least four chords, as the bars index it directly.
    static const int steps[][2] = {{0, 0}, {3, 0}, {6, 7}, {8, 12}, {10, 0}, {13, 7}, {14, 12}};
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& s : steps)
            c.note(p, bar * 16 + s[0], BASS, prog[static_cast<size_t>(bar)].root + s[1], in.bass,
                   s[0] == 0 ? 56 : 44);
}

// The chords an octave up on the electric piano, four hits a bar.
void keys(Composer& c, const Instruments& in, int p, const Progression& prog, int volume) {
    static const int hits[] = {0, 3, 8, 11};
    for (int bar = 0; bar < 4; ++bar)
        for (int h : hits) {
            const Chord& ch = prog[static_cast<size_t>(bar)];
            // One channel per chord tone, so a chord may have at most three: a fourth would be
            // written over the BELL channel. The later hits are 10 quieter, so volume has to stay
            // above 10.
            for (size_t v = 0; v < ch.tones.size(); ++v)
                c.note(p, bar * 16 + h, KEYS1 + static_cast<int>(v), ch.tones[v] + 12, in.keys,
                       h == 0 ? volume : volume - 10);
        }
}

// One token per row, sixteen to a line and 64 in all. The space that ends a line matters: the
// literals are joined as they stand, and without it the last token would run into the next line's
// first.
const std::string BELLS_A = "E5 . G5 . . . A5 . . . G5 . E5 . D5 . "
                            "D5 . . . E5 . . . G5 . . . D5 . B4 . "
                            "C5 . . . D5 . E5 . . . G5 . . . E5 . "
                            "C5 . . . . . . . . . . . . . . . ";
const std::string BELLS_B = "A5 . . . G5 . . . F5 . . . E5 . D5 . "
                            "D5 . . . B4 . . . G4 . . . B4 . D5 . "
                            "E5 . . . G5 . . . C6 . . . B5 . G5 . "
                            "A5 . . . . . . . E5 . . . . . . . ";
const std::string LEAD_A = "C5 . . . D5 . E5 . . . G5 . . . A5 . "
                           "G5 . . . . . . . E5 . . . D5 . . . "
                           "F5 . . . E5 . D5 . . . C5 . . . D5 . "
                           "E5 . . . . . . . . . . . - . . . ";
const std::string LEAD_B = "F5 . E5 . D5 . C5 . . . D5 . . . F5 . "
                           "G5 . . . . . . . F5 . E5 . D5 . . . "
                           "E5 . . . G5 . . . C6 . . . B5 . . . "
                           "A5 . . . . . . . . . . . - . . . ";

} // namespace

XmModule score_kav_dot() {
    XmModule m = new_song("kav_dot", 10, 110);
    Composer c(m);
    const Instruments in = add_instruments(c);
    // The root goes to the bass and the three upper tones to the keys, so F2 under A3, C4, E4
    // sounds as F major seventh although the keys never play the F.
    const Progression verse = {chord("F2", {"A3", "C4", "E4"}), chord("E2", {"G3", "B3", "D4"}),
                               chord("D2", {"F3", "A3", "C4"}), chord("C2", {"E3", "G3", "C4"})};
    const Progression chorus = {chord("D2", {"F3", "A3", "C4"}), chord("G2", {"F3", "B3", "D4"}),
                                chord("C2", {"E3", "G3", "C4"}), chord("A1", {"E3", "A3", "C4"})};

    const int intro = c.new_pattern();
    keys(c, in, intro, verse, 40);
    c.melody(intro, BELL, in.bell, BELLS_A, 44);
    const int groove_a = c.new_pattern();
    groove(c, in, groove_a, true);
    bass(c, in, groove_a, verse);
    keys(c, in, groove_a, verse, 36);
    c.melody(groove_a, BELL, in.bell, BELLS_A, 40);
    const int theme_a = c.new_pattern();
    groove(c, in, theme_a, true);
    bass(c, in, theme_a, verse);
    // The keys step down from 40 in the intro to 36 and then 32 as more parts join, leaving room
    // for the lead.
    keys(c, in, theme_a, verse, 32);
    c.melody(theme_a, LEAD, in.lead, LEAD_A, 50);
    const int theme_b = c.new_pattern();
    groove(c, in, theme_b, true);
    bass(c, in, theme_b, chorus);
    keys(c, in, theme_b, chorus, 32);
    c.melody(theme_b, LEAD, in.lead, LEAD_B, 50);
    c.melody(theme_b, BELL, in.bell, BELLS_B, 30);
    // The claps and keys drop out here, and the bells that lay under the lead at 30 in theme_b
    // come forward at 46.
    const int lull = c.new_pattern();
    groove(c, in, lull, false);
    bass(c, in, lull, chorus);
    c.melody(lull, BELL, in.bell, BELLS_B, 46);
    const int outro = c.new_pattern();
    keys(c, in, outro, verse, 34);
    c.melody(outro, BELL, in.bell, BELLS_A, 40);
    bass(c, in, outro, verse);
    // bass() fills all four bars, so this has to run after it: it blanks the bass from row 32 on
    // and leaves the last two bars to the keys and bells.
    for (int row = 32; row < ROWS; ++row)
        c.cell(outro, row, BASS) = XmCell{};

    // Patterns are listed by the numbers new_pattern returned, so a theme can be played twice
    // while being stored once.
    m.order = {intro, groove_a, theme_a, theme_b, lull, theme_a, theme_b, outro};
    // When the song loops it goes back to position 1, groove_a, and the intro is heard only the
    // first time.
    m.restart = 1;
    return m;
}
