// The three songs of the sample report, composed here and written as extended modules: the
// instruments are synthesised (saw and square pads, sine bass, plucked strings, noise drums)
// and the patterns are filled from chord progressions, drum grooves and written melodies.
#include "tools/mkreport/sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr double PI = 3.14159265358979323846;
// At 33452 samples a second a cycle of 128 lasts 1/261.3 s, which is middle C. The waves made
// below count on this length to be in tune with one another.
constexpr int PERIOD = 128;         // samples per cycle of a pitched wave at C-4
// 24 semitones are two octaves, a factor of 4, the same factor as in RATE; the two have to be
// changed together.
constexpr int RELATIVE_NOTE = 24;   // puts C-4 at 8363 Hz x 4
constexpr double RATE = 8363.0 * 4; // the rate every sample is made at
// The melodies, the progressions and the drum grooves are written for this length: row / 16 is the
// bar and row % 16 the step within it.
constexpr int ROWS = 64;            // rows per pattern: four bars of sixteenth notes
// The note value that releases a key in an XM pattern; playable notes run from 1 to 96.
constexpr uint8_t KEY_OFF = 97;

// ---- synthesis -------------------------------------------------------------------------

std::vector<int16_t> to_pcm(const std::vector<double>& wave, double peak) {
    // Scales the wave so its largest value, of either sign, lands on peak: with 0.95 that is 31129
    // of 32767. The tiny starting value keeps the division defined when the wave is silent.
    double top = 1e-9;
    for (double v : wave)
        top = std::max(top, std::fabs(v));
    std::vector<int16_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(wave[i] / top * peak * 32767));
    return pcm;
}

// Band-limited saw voices, each making a whole number of cycles in the loop so it repeats
// without a click; cycles lists them (128 is exactly the pitch of C-4).
std::vector<double> saw_stack(const std::vector<int>& cycles, int loop, int harmonics,
                              double brightness) {
    // Sums sines, voice by voice and harmonic by harmonic. In a loop of 16384, a voice of 128
    // cycles has a period of 128 samples, the pitch of C-4, while 127 and 129 lie about 2 Hz to
    // either side and give the slow beating of the pad. The highest partial, cycles x harmonics,
    // must stay below loop / 2 or it folds back: 129 x 48 = 6192 is under 8192.
    std::vector<double> wave(static_cast<size_t>(loop), 0.0);
    for (size_t v = 0; v < cycles.size(); ++v) {
        // Voices start at different phases, so their peaks do not all coincide at the start of the
        // loop.
        const double phase0 = 0.37 * static_cast<double>(v);
        for (int n = 1; n <= harmonics; ++n) {
            // 1/n is the spectrum of a saw; the exponential takes off the top, and a smaller
            // brightness makes the sound duller.
            const double amplitude = std::exp(-n / brightness) / n;
            // At i = loop the angle is 2 * PI times the whole number n * cycles[v], so the wave
            // meets its own start.
            const double step = 2 * PI * n * cycles[v] / loop;
            for (int i = 0; i < loop; ++i)
                wave[static_cast<size_t>(i)] += amplitude * std::sin(step * i + phase0 * n);
        }
    }
    return wave;
}

// A square (odd harmonics) or, with duty below 0.5, a pulse wave, band-limited.
std::vector<double> pulse_stack(const std::vector<int>& cycles, int loop, int harmonics,
                                double duty) {
    std::vector<double> wave(static_cast<size_t>(loop), 0.0);
    for (size_t v = 0; v < cycles.size(); ++v)
        for (int n = 1; n <= harmonics; ++n) {
            // sin(PI * n * duty) shapes the spectrum. At duty 0.5 it is zero for even n, which
            // leaves the odd harmonics of a square; at 0.25 the harmonics 4, 8, 12 and so on drop
            // out, for a thinner sound.
            const double amplitude = std::sin(PI * n * duty) / n * std::exp(-n / 30.0);
            const double step = 2 * PI * n * cycles[v] / loop;
            for (int i = 0; i < loop; ++i)
                wave[static_cast<size_t>(i)] += amplitude * std::cos(step * i + v * 1.1 * n);
        }
    return wave;
}

// One cycle of a sine with a few overtones, for the bass.
std::vector<double> bass_cycle(double grit) {
    // The loop is a single period, so the overtones are whole multiples of it and close without a
    // click. grit scales them together: 0 leaves a plain sine.
    std::vector<double> wave(PERIOD);
    for (int i = 0; i < PERIOD; ++i) {
        const double p = 2 * PI * i / PERIOD;
        wave[static_cast<size_t>(i)] =
            std::sin(p) +
            grit * (0.5 * std::sin(2 * p) + 0.3 * std::sin(3 * p) + 0.15 * std::sin(4 * p));
    }
    return wave;
}

// A plucked string (Karplus-Strong): a burst of noise fed round a delay line of one period
// through an averaging filter, which rings at the period's pitch and fades.
std::vector<double> pluck(Rng& rng, double seconds, double damping) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    for (size_t i = 0; i < length; ++i) {
        // The filter reads back PERIOD + 1 samples, so 129 values of noise are needed before it
        // can start: at i = 129 it averages wave[1] and wave[0]. Averaging two neighbours softens
        // the high partials with each pass, and damping below 1 makes the whole string die away.
        if (i <= static_cast<size_t>(PERIOD))
            wave[i] = rng.range(-1, 1);
        else
            wave[i] = damping * 0.5 * (wave[i - PERIOD] + wave[i - PERIOD - 1]);
    }
    return wave;
}

std::vector<double> kick(double punch, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    // The phase is summed step by step because the pitch keeps changing; multiplying the current
    // frequency by t would give a wrong pitch during the fall.
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // With punch 1 the pitch starts at 196 Hz and drops towards 46, most of the way within a
        // tenth of a second. A larger punch starts higher.
        const double frequency = 46 + punch * 150 * std::exp(-t * 28);
        phase += 2 * PI * frequency / RATE;
        const double body = std::sin(phase) * std::exp(-t * 6.5);
        // A jolt that falls to a third of its height in about 2.5 ms and gives the drum its
        // attack.
        const double click = std::exp(-t * 400) * 0.6;
        // tanh rounds off the peaks where body and click add up, which thickens the sound instead
        // of clipping it hard.
        wave[i] = std::tanh((body + click) * 1.6);
    }
    return wave;
}

// Noise through a one-pole high-pass of the given coefficient (near 1: more bass removed).
std::vector<double> noise(Rng& rng, size_t length, double highpass) {
    std::vector<double> wave(length);
    // The filter passes on changes between neighbouring inputs and lets its own output die away,
    // so a constant level fades to nothing. Both memories start at zero.
    double previous_in = 0, previous_out = 0;
    for (size_t i = 0; i < length; ++i) {
        const double in = rng.range(-1, 1);
        previous_out = highpass * (previous_out + in - previous_in);
        previous_in = in;
        wave[i] = previous_out;
    }
    return wave;
}

std::vector<double> snare(Rng& rng, double tone, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> hiss = noise(rng, length, 0.6);
    std::vector<double> wave(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // The tone dies away at rate 30 and the hiss at 16, so the hit starts with a pitch and
        // ends as noise.
        const double body = std::sin(2 * PI * tone * t) * std::exp(-t * 30) * 0.7;
        wave[i] = body + hiss[i] * std::exp(-t * 16) * 0.9;
    }
    return wave;
}

// Hand claps: three quick bursts of noise, then a tail.
std::vector<double> clap(Rng& rng) {
    const size_t length = static_cast<size_t>(0.3 * RATE);
    std::vector<double> hiss = noise(rng, length, 0.5);
    std::vector<double> wave(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // The bursts start at 0, 11 and 22 ms and fall at rate 180, so one is down to about 14%
        // when the next begins and they are heard apart. The first term is the slower tail that
        // links them.
        double level = std::exp(-t * 14) * 0.7;
        for (int burst = 0; burst < 3; ++burst) {
            const double start = burst * 0.011;
            if (t >= start)
                level += std::exp(-(t - start) * 180);
        }
        wave[i] = hiss[i] * level;
    }
    return wave;
}

// Metallic cymbal noise: square waves at unrelated pitches plus hiss, high-passed.
std::vector<double> cymbal(Rng& rng, double decay, double seconds) {
    static const double partials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> hiss = noise(rng, length, 0.3);
    std::vector<double> wave(length);
    double previous_in = 0, previous_out = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        double metal = 0;
        // The factor 8.2 moves the partials up to between 1.7 and 6.6 kHz. Taking just the sign
        // makes square waves, and dividing their sum by 6 keeps it between -1 and 1.
        for (double f : partials)
            metal += std::sin(2 * PI * f * 8.2 * t) > 0 ? 1 : -1;
        const double in = (metal / 6 * 0.6 + hiss[i]) * std::exp(-t * decay);
        // The same high-pass step as in noise, run after the fade has been applied.
        previous_out = 0.45 * (previous_out + in - previous_in);
        previous_in = in;
        wave[i] = previous_out;
    }
    return wave;
}

// A noise sweep rising over the given time, for the build-ups.
std::vector<double> riser(Rng& rng, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    double low = 0, phase = 0;
    for (size_t i = 0; i < length; ++i) {
        // t is the fraction of the sweep that has passed, from 0 to 1, not a time in seconds, so
        // the shape stretches with the length.
        const double t = i / RATE / seconds;
        // k opens the low-pass from 0.02 to 0.52, letting more of the high noise through, while
        // the tone below climbs from 200 to 2000 Hz.
        const double k = 0.02 + 0.5 * t * t;
        low += k * (rng.range(-1, 1) - low);
        phase += 2 * PI * (200 + 1800 * t * t) / RATE;
        // The level grows with t, and the last factor closes it during the final fortieth of the
        // time, 67 ms for a 2.7 s sweep, so the sample does not end in a click.
        wave[i] = (low * 2.5 + 0.25 * std::sin(phase)) * t * std::min(1.0, (1 - t) * 40);
    }
    return wave;
}

// An electric-piano-like bell: a sine modulated by a sine at a ratio, fading.
std::vector<double> bell(double ratio, double index, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    const double f = RATE / PERIOD;
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // The modulation fades at rate 4 and the volume at 2.2, so the strike is bright and the
        // rest close to a sine. A whole-number ratio keeps the partials harmonic.
        const double mod = index * std::exp(-t * 4) * std::sin(2 * PI * f * ratio * t);
        wave[i] = std::sin(2 * PI * f * t + mod) * std::exp(-t * 2.2);
    }
    return wave;
}

// The settings the instruments share: 16-bit data and the tuning that fits PERIOD. Loop positions
// are counted in samples, and a loop length of 0 means the sample plays once.
XmInstrument instrument(const char* name, std::vector<int16_t> pcm, int loop_start, int loop_length,
                        uint8_t volume, uint8_t panning) {
    XmInstrument in;
    in.name = name;
    in.sample.name = name;
    in.sample.pcm = std::move(pcm);
    in.sample.sixteen_bit = true;
    in.sample.loop_start = static_cast<uint32_t>(loop_start);
    in.sample.loop_length = static_cast<uint32_t>(loop_length);
    in.sample.volume = volume;
    in.sample.panning = panning;
    in.sample.relative_note = RELATIVE_NOTE;
    return in;
}

// For sounds that fade by themselves, so they need no loop.
XmInstrument one_shot(const char* name, const std::vector<double>& wave, uint8_t volume,
                      uint8_t panning = 128) {
    return instrument(name, to_pcm(wave, 0.95), 0, 0, volume, panning);
}

// The whole wave is the loop, so its end must run smoothly into its start; saw_stack, pulse_stack
// and bass_cycle are built for that.
XmInstrument looped(const char* name, const std::vector<double>& wave, uint8_t volume,
                    uint8_t panning = 128) {
    return instrument(name, to_pcm(wave, 0.95), 0, static_cast<int>(wave.size()), volume, panning);
}

// Points are pairs of tick and level, with levels from 0 to 64. sustain is the index of the point
// held until key off, and -1 is passed for envelopes that run to their end. fadeout is the rate at
// which a released note dies.
XmInstrument with_envelope(XmInstrument in, std::vector<XmEnvelopePoint> points, int sustain,
                           uint16_t fadeout) {
    in.volume_envelope = std::move(points);
    in.sustain_point = sustain;
    in.fadeout = fadeout;
    return in;
}

// ---- composing ---------------------------------------------------------------------------

// A note name such as "A4", "C#5" or "Bb2" as an XM note (C-4 = 49); 0 for anything else.
int note_of(const std::string& name) {
    // Semitones above C, found by letter. C#5 is 0 + 1 in octave 5, so 1 + 60 + 1 = 62; Bb2 is 11
    // - 1 in octave 2, so 1 + 24 + 10 = 35.
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semitone = semitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#')
        ++semitone, ++at;
    else if (name[at] == 'b')
        --semitone, ++at;
    // Octaves stop at 7, since B7 gives 96, the last note XM has.
    if (at >= name.size() || name[at] < '0' || name[at] > '7')
        return 0;
    return 1 + 12 * (name[at] - '0') + semitone;
}

// The songs give three tones to a chord, and code relies on it: pads and keys use one channel per
// tone, and the stabs read tones[0] to tones[2].
struct Chord {
    int root;               // bass note
    std::vector<int> tones; // pad voicing, low to high
};

// A name that note_of cannot read becomes a 0 in the chord without an error, so spelling mistakes
// here are silent.
Chord chord(const char* root, std::initializer_list<const char*> tones) {
    Chord c{note_of(root), {}};
    for (const char* t : tones)
        c.tones.push_back(note_of(t));
    return c;
}

// Writes notes into the patterns of a module it refers to but does not own, so the module must
// outlive it. The channel count has to be set before the first new_pattern, which sizes the cells
// by it. Later writes to a cell replace earlier ones, and the songs use this to thin out parts
// they have just filled.
class Composer {
public:
    Composer(XmModule& module) : module_(module) {}

    int new_pattern() {
        XmPattern p;
        p.rows = ROWS;
        // Cells lie row by row: with 12 channels, row 2 of channel 3 is cell 27. The returned
        // index is what the order list later refers to.
        p.cells.resize(static_cast<size_t>(ROWS) * module_.channels);
        module_.patterns.push_back(p);
        return static_cast<int>(module_.patterns.size()) - 1;
    }

    // The reference holds until the next new_pattern, which may move the patterns in memory. Row
    // and channel are not checked.
    XmCell& cell(int pattern, int row, int channel) {
        return module_.patterns[static_cast<size_t>(pattern)]
            .cells[static_cast<size_t>(row) * module_.channels + channel];
    }

    // A note with its volume (0-64, -1 for the sample's own) and an optional effect.
    void note(int pattern, int row, int channel, int note, int instrument, int volume = -1,
              int effect = 0, int param = 0) {
        // Rows outside the pattern and unreadable notes are skipped, so callers may pass the
        // result of note_of without testing it.
        if (row < 0 || row >= ROWS || note <= 0)
            return;
        XmCell& c = cell(pattern, row, channel);
        c.note = static_cast<uint8_t>(note);
        c.instrument = static_cast<uint8_t>(instrument);
        // In the volume column 0x10 to 0x50 set the volumes 0 to 64, so 52 becomes 0x44. 0 leaves
        // the column empty, which is why volume 0 is written as 0x10.
        c.volume = volume < 0 ? 0 : static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
        // Effect 0 with a parameter is the arpeggio, so the parameter is tested too. When both are
        // 0, an effect already in the cell stays.
        if (effect || param) {
            c.effect = static_cast<uint8_t>(effect);
            c.param = static_cast<uint8_t>(param);
        }
    }

    // Sets the effect alone and keeps the note, so it can be laid over a note or act on one still
    // sounding.
    void effect(int pattern, int row, int channel, int effect, int param) {
        XmCell& c = cell(pattern, row, channel);
        c.effect = static_cast<uint8_t>(effect);
        c.param = static_cast<uint8_t>(param);
    }

    // Changes the volume column alone. It must come after note, which writes that column as well.
    void volume(int pattern, int row, int channel, int volume) {
        cell(pattern, row, channel).volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
    }

    void off(int pattern, int row, int channel) { cell(pattern, row, channel).note = KEY_OFF; }

    // A melody written as sixteen tokens a bar: a note name starts a note, "." holds it,
    // "-" releases it. Held notes get a gentle vibrato after their first few rows; with
    // echo_channel set, the line is repeated three rows later, quieter, on that channel.
    void melody(int pattern, int channel, int instrument, const std::string& text, int volume,
                int echo_channel = -1, int echo_instrument = 0) {
        std::vector<std::string> tokens;
        // Splits at spaces; runs of them count as one and those at the end add no token, so the
        // text may be aligned freely.
        for (size_t at = 0; at < text.size();) {
            while (at < text.size() && text[at] == ' ')
                ++at;
            size_t end = text.find(' ', at);
            if (end == std::string::npos)
                end = text.size();
            if (end > at)
                tokens.push_back(text.substr(at, end - at));
            at = end;
        }
        // A missing or extra token would shift the rest of the tune against the chords, so the
        // count must be exact.
        if (tokens.size() != ROWS)
            throw std::runtime_error("a melody needs 64 steps: " + text);
        int held = 0;
        for (int row = 0; row < ROWS; ++row) {
            const std::string& t = tokens[static_cast<size_t>(row)];
            if (t == "-") {
                off(pattern, row, channel);
                // Far enough below zero that 64 rows of "." cannot bring it back to 4: a released
                // note gets no vibrato.
                held = -1000;
            } else if (t == ".") {
                // Vibrato starts on the fourth held row: a note on row 0 gets it from row 4 on.
                // Effect 4 takes speed 3 and depth 4 from 0x34.
                if (++held >= 4 && held > 0)
                    effect(pattern, row, channel, 4, 0x34);
            } else {
                note(pattern, row, channel, note_of(t), instrument, volume);
                held = 0;
                // The echo is at two fifths of the volume, 52 giving 20. Notes in the last three
                // rows get none, as it would fall outside the pattern.
                if (echo_channel >= 0 && row + 3 < ROWS)
                    note(pattern, row + 3, echo_channel, note_of(t), echo_instrument,
                         volume * 2 / 5);
            }
        }
    }

private:
    XmModule& module_;
};

// Instrument numbers as the patterns use them, counted from 1; 0 in a cell means no instrument.
struct Instruments {
    int kick, snare, hat, open_hat, crash, bass, pad, pluck, lead, echo, extra1, extra2;
};

// Four chords a pattern, one a bar.
using Progression = std::vector<Chord>;

// Pads on three channels from first_channel, one chord a bar; the first chord of the pattern
// is struck, the others glide into place so the pad never restarts its swell.
void pads(Composer& c, int p, int first_channel, int instrument, const Progression& prog,
          int volume) {
    // Tone v goes to channel first_channel + v, so a chord of three tones needs three channels in
    // a row.
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& ch = prog[static_cast<size_t>(bar)];
        for (size_t v = 0; v < ch.tones.size(); ++v) {
            // Effect 3 treats the note as a target to slide to. With no instrument and no volume
            // in the cell, the held sample goes on sounding at its level while its pitch moves to
            // the new chord.
            if (bar == 0)
                c.note(p, 0, first_channel + static_cast<int>(v), ch.tones[v], instrument, volume);
            else
                c.note(p, bar * 16, first_channel + static_cast<int>(v), ch.tones[v], 0, -1, 3,
                       0x30);
        }
    }
}

// An arpeggio of sixteenth notes through the chord's tones an octave up.
void arpeggio(Composer& c, int p, int channel, int instrument, const Progression& prog, int volume,
              const std::vector<int>& shape) {
    for (int row = 0; row < ROWS; ++row) {
        const Chord& ch = prog[static_cast<size_t>(row / 16)];
        // Steps past the last tone continue an octave higher: with three tones, step 4 is tone 1
        // raised by 12 + 12 semitones. A shape of 16 steps starts again with each bar.
        const int step = shape[static_cast<size_t>(row) % shape.size()];
        const int tone = ch.tones[static_cast<size_t>(step) % ch.tones.size()] + 12 +
                         12 * (step / static_cast<int>(ch.tones.size()));
        // A beat gets full volume, the eighth between beats 7 less and the odd rows 14 less: at
        // volume 30 the rows play 30, 16, 23, 16.
        const int accent = row % 4 == 0 ? 0 : (row % 2 ? -14 : -7);
        c.note(p, row, channel, tone, instrument, std::max(0, volume + accent));
    }
}

// A song with six ticks a row, so a row is a sixteenth note at the given tempo.
XmModule new_song(const char* name, int channels, int bpm) {
    XmModule m;
    m.name = name;
    m.channels = channels;
    // A tick lasts 2.5 / bpm seconds, so at 125 a row of six takes 120 ms and a beat of four rows
    // 480 ms, which is 125 beats a minute. Another speed would make bpm mean something else.
    m.speed = 6;
    m.bpm = bpm;
    return m;
}

// ---- song 1: "eternal hate", A minor, 125 bpm ---------------------------------------------

XmModule eternal_hate() {
    // Instruments are made first, then the chords and tunes, then the patterns that combine them,
    // and last the order they play in.
    XmModule m = new_song("eternal hate", 12, 125);
    // The drums and the pluck draw from this generator in the order of the list below. Adding,
    // moving or lengthening a noisy instrument therefore changes the noise in those after it.
    Rng rng(0xe7e4a1);
    // 16384 samples, so a voice of 128 cycles is exactly C-4 and one cycle more or less is a fine
    // detune.
    const int loop16 = PERIOD * 128;
    m.instruments = {
        one_shot("kick", kick(1.0, 0.45), 64),
        one_shot("snare", snare(rng, 185, 0.3), 50),
        one_shot("closed hat", cymbal(rng, 45, 0.1), 34, 150),
        one_shot("open hat", cymbal(rng, 9, 0.45), 30, 150),
        one_shot("crash", cymbal(rng, 2.2, 1.8), 34, 110),
        with_envelope(looped("sub bass", bass_cycle(0.7), 56),
                      {{0, 64}, {8, 44}, {20, 26}, {40, 0}}, -1, 0),
        with_envelope(looped("saw pad", saw_stack({127, 128, 129}, loop16, 48, 14), 34, 128),
                      {{0, 0}, {14, 64}, {16, 64}, {44, 0}}, 2, 0x180),
        one_shot("pluck", pluck(rng, 0.6, 0.996), 40, 80),
        with_envelope(looped("lead", pulse_stack({128, 129}, loop16, 40, 0.5), 40, 150),
                      {{0, 64}, {6, 54}, {16, 46}, {40, 0}}, 2, 0x200),
        with_envelope(looped("lead echo", pulse_stack({128, 129}, loop16, 40, 0.5), 40, 60),
                      {{0, 64}, {6, 54}, {16, 46}, {40, 0}}, 2, 0x200),
    };
    // Averaging two samples adds half a sample of delay, and a period of 128.5 is nearly 7 cents
    // flat; 9 steps of 1/128 semitone are 7 cents.
    m.instruments[7].sample.finetune = 9; // the pluck's filter delay flattens it a little
    // The numbers follow the order of m.instruments above, starting at 1; a new instrument in the
    // middle shifts those behind it.
    const Instruments in{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
    // Channel numbers, as many as new_song was given. PAD1 to PAD3 must stay side by side for
    // pads.
    enum { KICK, SNARE, HAT, BASS, PAD1, PAD2, PAD3, ARP, LEAD, ECHO, CRASH, OPEN };

    const Progression prog_a = {chord("A1", {"A3", "C4", "E4"}), chord("F1", {"A3", "C4", "F4"}),
                                chord("C2", {"G3", "C4", "E4"}), chord("G1", {"G3", "B3", "D4"})};
    const Progression prog_b = {chord("A1", {"A3", "C4", "E4"}), chord("F1", {"A3", "C4", "F4"}),
                                chord("G1", {"G3", "B3", "D4"}), chord("E1", {"G#3", "B3", "E4"})};
    const Progression prog_c = {chord("D2", {"A3", "D4", "F4"}), chord("A1", {"A3", "C4", "E4"}),
                                chord("F1", {"A3", "C4", "F4"}), chord("E1", {"G#3", "B3", "E4"})};
    // One bar of sixteen steps. Step 3 is the first tone again an octave higher, and 4 the second,
    // so the figure climbs past the chord and back.
    const std::vector<int> arp_shape = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};

    Composer c(m);
    auto drums = [&](int p, bool kick_on, bool snare_on, bool hats, bool fill) {
        for (int row = 0; row < ROWS; ++row) {
            // Kick on the four beats, snare on the second and fourth. The hat is loudest halfway
            // between beats, and the open hat has its own channel, so it sounds together with the
            // closed one on step 14.
            if (kick_on && row % 4 == 0)
                c.note(p, row, KICK, 49, in.kick, 64);
            if (snare_on && (row % 16 == 4 || row % 16 == 12))
                c.note(p, row, SNARE, 49, in.snare, 56);
            if (hats && row % 4 == 2)
                c.note(p, row, HAT, 49, in.hat, 44);
            else if (hats && row % 2 == 1)
                c.note(p, row, HAT, 49, in.hat, 22);
            if (hats && row % 16 == 14)
                c.note(p, row, OPEN, 49, in.open_hat, 36);
        }
        if (fill)
            for (int row = 56; row < ROWS; ++row)
                c.note(p, row, SNARE, row % 2 ? 51 : 49, in.snare, 30 + (row - 56) * 4);
    };
    auto bassline = [&](int p, const Progression& prog, int volume) {
        for (int row = 0; row < ROWS; ++row) {
            const int root = prog[static_cast<size_t>(row / 16)].root;
            // The bass rests on the beats, so it and the kick do not cover each other. Step 14
            // jumps an octave up to lead into the next bar, and odd rows are 12 quieter.
            if (row % 4 == 0)
                continue; // the kick's place
            const int n = row % 16 == 14 ? root + 12 : root;
            c.note(p, row, BASS, n, in.bass, row % 4 == 2 ? volume : volume - 12);
        }
    };
    auto crash = [&](int p) { c.note(p, 0, CRASH, 49, in.crash, 48); };

    // Each line of text is one bar. theme1 is written over prog_a, theme2 over prog_b and lament
    // over prog_c, so a change of chords has to be checked against its tune.
    const std::string theme1 = "A4 . . . . . C5 . E5 . . . D5 . C5 . "
                               "A4 . . . . . . . . . . . G4 . A4 . "
                               "G4 . . . . . E4 . G4 . . . C5 . B4 . "
                               "B4 . . . . . . . D5 . . . B4 . G4 . ";
    const std::string theme2 = "E5 . . . . . D5 . C5 . . . B4 . C5 . "
                               "A4 . . . . . F4 . A4 . . . C5 . . . "
                               "D5 . . . . . B4 . G4 . . . D5 . E5 . "
                               "E5 . . . . . . . G#4 . . . B4 . . - ";
    const std::string lament = "F5 . . . . . . . E5 . . . D5 . . . "
                               "E5 . . . . . . . C5 . . . . . . . "
                               "C5 . . . . . . . A4 . . . C5 . . . "
                               "B4 . . . . . . . G#4 . . . . . . - ";

    // 0 intro: pads and the arpeggio fading in.
    int p = c.new_pattern();
    crash(p);
    pads(c, p, PAD1, in.pad, prog_a, 52);
    arpeggio(c, p, ARP, in.pluck, prog_a, 30, arp_shape);
    // Volumes climb from 10 to 41 over two bars, replacing the accents the arpeggio has just
    // written; from row 32 on its own volumes of 30 and below return.
    for (int row = 0; row < 32; ++row)
        c.volume(p, row, ARP, 10 + row);
    // 1 build: kick, bass and hats join; a snare roll leads in.
    const int build = c.new_pattern();
    pads(c, build, PAD1, in.pad, prog_a, 52);
    arpeggio(c, build, ARP, in.pluck, prog_a, 42, arp_shape);
    // Kick and hats without the snare, whose channel stays free for the roll at the end.
    drums(build, true, false, true, true);
    bassline(build, prog_a, 44);
    // 2 groove: everything but the lead.
    const int groove = c.new_pattern();
    crash(groove);
    pads(c, groove, PAD1, in.pad, prog_a, 48);
    arpeggio(c, groove, ARP, in.pluck, prog_a, 44, arp_shape);
    drums(groove, true, true, true, false);
    bassline(groove, prog_a, 52);
    // 3 and 4: the two halves of the theme.
    const int verse1 = c.new_pattern();
    crash(verse1);
    pads(c, verse1, PAD1, in.pad, prog_a, 44);
    arpeggio(c, verse1, ARP, in.pluck, prog_a, 34, arp_shape);
    drums(verse1, true, true, true, false);
    bassline(verse1, prog_a, 52);
    c.melody(verse1, LEAD, in.lead, theme1, 52, ECHO, in.echo);
    const int verse2 = c.new_pattern();
    // prog_b and the roll set this half apart from the first and lead on to what follows.
    pads(c, verse2, PAD1, in.pad, prog_b, 44);
    arpeggio(c, verse2, ARP, in.pluck, prog_b, 34, arp_shape);
    drums(verse2, true, true, true, true);
    bassline(verse2, prog_b, 52);
    c.melody(verse2, LEAD, in.lead, theme2, 52, ECHO, in.echo);
    // 5 breakdown: no drums, the lament over the pads.
    const int breakdown = c.new_pattern();
    crash(breakdown);
    pads(c, breakdown, PAD1, in.pad, prog_c, 56);
    arpeggio(c, breakdown, ARP, in.pluck, prog_c, 24, arp_shape);
    c.melody(breakdown, LEAD, in.lead, lament, 48, ECHO, in.echo);
    // One held root a bar instead of bassline's steady pulse.
    for (int row = 0; row < ROWS; row += 16)
        c.note(breakdown, row, BASS, prog_c[static_cast<size_t>(row / 16)].root, in.bass, 40);
    // 6 second build: the snare doubles its pace towards the drop.
    const int build2 = c.new_pattern();
    pads(c, build2, PAD1, in.pad, prog_b, 50);
    arpeggio(c, build2, ARP, in.pluck, prog_b, 40, arp_shape);
    bassline(build2, prog_b, 46);
    for (int row = 0; row < ROWS; ++row) {
        if (row % 4 == 0)
            c.note(build2, row, KICK, 49, in.kick, 60);
        // The snare comes every 4 rows for two bars, every 2 in the third and on each row in the
        // fourth. Its volume grows from 24 to 66 at row 63, and note limits it to 64.
        const int every = row < 32 ? 4 : (row < 48 ? 2 : 1);
        if (row % every == 0)
            c.note(build2, row, SNARE, 49, in.snare, 24 + row * 2 / 3);
    }
    // 7 outro: the groove thins out to the pads alone.
    const int outro = c.new_pattern();
    crash(outro);
    pads(c, outro, PAD1, in.pad, prog_a, 48);
    arpeggio(c, outro, ARP, in.pluck, prog_a, 36, arp_shape);
    // Eight kicks, each 4 quieter than the one before, from 60 down to 32.
    for (int row = 0; row < 32; ++row)
        if (row % 4 == 0)
            c.note(outro, row, KICK, 49, in.kick, 60 - row);
    bassline(outro, prog_a, 40);
    // The bass and arpeggio are written for the full pattern first, then the second half is
    // cleared or faded: the arpeggio goes from 36 to 5. The loop must stay after both calls.
    for (int row = 32; row < ROWS; ++row) {
        c.cell(outro, row, BASS) = XmCell{};
        c.volume(outro, row, ARP, std::max(0, 36 - (row - 32)));
    }

    // Entries are pattern numbers, so the verses can return without being stored twice; 0 is the
    // intro.
    m.order = {0, build, groove, verse1, verse2, breakdown, build2, verse1, verse2, outro};
    // A position in the order, not a pattern: the song repeats from the groove and skips the intro
    // and first build.
    m.restart = 2;
    return m;
}

// ---- song 2: "kav_dot", C major, 110 bpm --------------------------------------------------

XmModule kav_dot() {
    XmModule m = new_song("kav_dot", 10, 110);
    Rng rng(0x6a5d07);
    // Half the loop of the first song, so C-4 takes 64 cycles here. The lead doubles the loop and
    // asks for 128, which is the same pitch.
    const int loop = PERIOD * 64;
    m.instruments = {
        one_shot("kick", kick(0.7, 0.35), 60),
        one_shot("clap", clap(rng), 44),
        one_shot("hat", cymbal(rng, 55, 0.08), 30, 170),
        one_shot("shaker", noise(rng, static_cast<size_t>(0.07 * RATE), 0.2), 18, 90),
        with_envelope(looped("square bass", pulse_stack({64}, loop, 24, 0.5), 40),
                      {{0, 64}, {4, 40}, {12, 20}, {24, 0}}, -1, 0),
        one_shot("e-piano", bell(1.0, 1.4, 1.6), 40, 110),
        one_shot("bell", bell(4.0, 1.8, 1.4), 36, 150),
        with_envelope(looped("chip lead", pulse_stack({128}, loop * 2, 36, 0.25), 32, 128),
                      {{0, 64}, {8, 50}, {30, 40}, {60, 0}}, 2, 0x300),
    };
    // One channel per name, and KEYS1 to KEYS3 must stay in a row because keys counts up from the
    // first.
    enum { KICK, CLAP, HAT, SHAKE, BASS, KEYS1, KEYS2, KEYS3, BELL, LEAD };
    // Numbered from 1 in the order of the instrument list.
    const int kick_i = 1, clap_i = 2, hat_i = 3, shake_i = 4, bass_i = 5, keys_i = 6, bell_i = 7,
              lead_i = 8;

    const Progression verse = {chord("F2", {"A3", "C4", "E4"}), chord("E2", {"G3", "B3", "D4"}),
                               chord("D2", {"F3", "A3", "C4"}), chord("C2", {"E3", "G3", "C4"})};
    const Progression chorus = {chord("D2", {"F3", "A3", "C4"}), chord("G2", {"F3", "B3", "D4"}),
                                chord("C2", {"E3", "G3", "C4"}), chord("A1", {"E3", "A3", "C4"})};
    Composer c(m);

    auto groove = [&](int p, bool full) {
        // Steps within a bar; 6 and 10 fall off the beat and are played more softly.
        static const int kicks[] = {0, 6, 10};
        for (int bar = 0; bar < 4; ++bar) {
            const int b = bar * 16;
            for (int k : kicks)
                c.note(p, b + k, KICK, 49, kick_i, k == 0 ? 64 : 50);
            // Without full the claps are left out, which makes the lull lighter while the kick and
            // hats carry on.
            if (full) {
                c.note(p, b + 4, CLAP, 49, clap_i, 56);
                c.note(p, b + 12, CLAP, 49, clap_i, 56);
            }
            // Hats take the even rows and the shaker the odd ones, so together they fill the
            // sixteenths; the louder hits give the swing.
            for (int r = 0; r < 16; r += 2)
                c.note(p, b + r, HAT, 49, hat_i, r % 4 == 2 ? 40 : 22);
            for (int r = 1; r < 16; r += 2)
                c.note(p, b + r, SHAKE, 49, shake_i, r % 4 == 3 ? 44 : 24);
        }
    };
    auto bass = [&](int p, const Progression& prog) {
        // Pairs of step and semitones above the root: 7 is the fifth and 12 the octave. Over F2,
        // note 30, step 6 plays 37, which is C3.
        static const int steps[][2] = {{0, 0}, {3, 0}, {6, 7}, {8, 12}, {10, 0}, {13, 7}, {14, 12}};
        for (int bar = 0; bar < 4; ++bar)
            for (const auto& s : steps)
                c.note(p, bar * 16 + s[0], BASS, prog[static_cast<size_t>(bar)].root + s[1], bass_i,
                       s[0] == 0 ? 56 : 44);
    };
    auto keys = [&](int p, const Progression& prog, int volume) {
        // Off-beat chords on 3 and 11 answer those on 0 and 8. They are played an octave above the
        // written voicing.
        static const int hits[] = {0, 3, 8, 11};
        for (int bar = 0; bar < 4; ++bar)
            for (int h : hits) {
                const Chord& ch = prog[static_cast<size_t>(bar)];
                for (size_t v = 0; v < ch.tones.size(); ++v)
                    c.note(p, bar * 16 + h, KEYS1 + static_cast<int>(v), ch.tones[v] + 12, keys_i,
                           h == 0 ? volume : volume - 10);
            }
    };
    // bells_a and lead_a are written over the verse chords, bells_b and lead_b over the chorus.
    const std::string bells_a = "E5 . G5 . . . A5 . . . G5 . E5 . D5 . "
                                "D5 . . . E5 . . . G5 . . . D5 . B4 . "
                                "C5 . . . D5 . E5 . . . G5 . . . E5 . "
                                "C5 . . . . . . . . . . . . . . . ";
    const std::string bells_b = "A5 . . . G5 . . . F5 . . . E5 . D5 . "
                                "D5 . . . B4 . . . G4 . . . B4 . D5 . "
                                "E5 . . . G5 . . . C6 . . . B5 . G5 . "
                                "A5 . . . . . . . E5 . . . . . . . ";
    const std::string lead_a = "C5 . . . D5 . E5 . . . G5 . . . A5 . "
                               "G5 . . . . . . . E5 . . . D5 . . . "
                               "F5 . . . E5 . D5 . . . C5 . . . D5 . "
                               "E5 . . . . . . . . . . . - . . . ";
    const std::string lead_b = "F5 . E5 . D5 . C5 . . . D5 . . . F5 . "
                               "G5 . . . . . . . F5 . E5 . D5 . . . "
                               "E5 . . . G5 . . . C6 . . . B5 . . . "
                               "A5 . . . . . . . . . . . - . . . ";

    const int intro = c.new_pattern();
    keys(intro, verse, 40);
    c.melody(intro, BELL, bell_i, bells_a, 44);
    const int groove_a = c.new_pattern();
    groove(groove_a, true);
    bass(groove_a, verse);
    keys(groove_a, verse, 36);
    c.melody(groove_a, BELL, bell_i, bells_a, 40);
    const int theme_a = c.new_pattern();
    groove(theme_a, true);
    bass(theme_a, verse);
    keys(theme_a, verse, 32);
    c.melody(theme_a, LEAD, lead_i, lead_a, 50);
    const int theme_b = c.new_pattern();
    groove(theme_b, true);
    bass(theme_b, chorus);
    keys(theme_b, chorus, 32);
    c.melody(theme_b, LEAD, lead_i, lead_b, 50);
    // The bells play under the lead here, at 30 instead of the 46 they have alone in the lull.
    c.melody(theme_b, BELL, bell_i, bells_b, 30);
    const int lull = c.new_pattern();
    groove(lull, false);
    bass(lull, chorus);
    c.melody(lull, BELL, bell_i, bells_b, 46);
    const int outro = c.new_pattern();
    keys(outro, verse, 34);
    c.melody(outro, BELL, bell_i, bells_a, 40);
    bass(outro, verse);
    // Clears the bass from the third bar on, so the keys and bells end the song; it must follow
    // the call that writes the bass.
    for (int row = 32; row < ROWS; ++row)
        c.cell(outro, row, BASS) = XmCell{};

    m.order = {intro, groove_a, theme_a, theme_b, lull, theme_a, theme_b, outro};
    // Position 1 is groove_a, so the bare intro is heard once.
    m.restart = 1;
    return m;
}

// ---- song 3: the hidden one, E minor, 172 bpm ---------------------------------------------

XmModule sekrit() {
    XmModule m = new_song("sekrit", 10, 172);
    Rng rng(0x5e4417);
    // 126, 128 and 130 cycles in this loop lie about 4 Hz apart, twice the spread of the first
    // song's pad, for a rougher bass.
    const int loop = PERIOD * 128;
    m.instruments = {
        one_shot("kick", kick(1.3, 0.3), 64),
        one_shot("snare", snare(rng, 220, 0.22), 54),
        one_shot("hat", cymbal(rng, 70, 0.06), 28, 160),
        one_shot("crash", cymbal(rng, 2.5, 1.5), 34, 100),
        with_envelope(looped("reese", saw_stack({126, 128, 130}, loop, 40, 20), 44),
                      {{0, 64}, {2, 60}, {30, 50}}, 2, 0x400),
        with_envelope(looped("arp square", pulse_stack({128}, loop, 36, 0.5), 30, 100),
                      {{0, 64}, {3, 40}, {8, 30}}, 2, 0x600),
        with_envelope(looped("zap", pulse_stack({128, 128}, loop, 30, 0.2), 34, 170),
                      {{0, 64}, {6, 30}, {14, 0}}, -1, 0),
        one_shot("riser", riser(rng, 2.7), 40),
        one_shot("pluck", pluck(rng, 0.4, 0.993), 40, 140),
    };
    // Index 8 is instrument 9, the pluck, tuned up against the half-sample delay of its filter.
    m.instruments[8].sample.finetune = 9;
    // RUN2 carries the echo of the runs, so it needs a channel of its own.
    enum { KICK, SNARE, HAT, BASS, ARP, RUN, FX, STAB, CRASH, RUN2 };
    const int kick_i = 1, snare_i = 2, hat_i = 3, crash_i = 4, bass_i = 5, arp_i = 6, zap_i = 7,
              riser_i = 8, pluck_i = 9;

    const Progression prog_a = {chord("E1", {"E4", "G4", "B4"}), chord("C2", {"E4", "G4", "C5"}),
                                chord("D2", {"D4", "F#4", "A4"}),
                                chord("B1", {"D#4", "F#4", "B4"})};
    const Progression prog_b = {chord("E1", {"E4", "G4", "B4"}), chord("G1", {"D4", "G4", "B4"}),
                                chord("A1", {"E4", "A4", "C5"}), chord("B1", {"D#4", "F#4", "B4"})};
    // The arpeggio effect plays the chord from its root: the root in the fifth octave, then
    // the third (major or minor) and the fifth above it.
    auto arp_base = [](const Chord& ch) {
        // Climbs by octaves to the first note at or above C5, which is 61: from E1, note 17, it
        // arrives at 65, E5.
        int n = ch.root;
        while (n < note_of("C5"))
            n += 12;
        return n;
    };
    auto arp_param = [](const Chord& ch) {
        // Compares notes within the octave, so the third may lie in another register. For C2 the
        // third is 29, the same as E4 modulo 12, and the result is 0x47: 4 and 7 semitones above
        // the note. E minor has no such tone and gets 0x37.
        const bool major = std::any_of(ch.tones.begin(), ch.tones.end(),
                                       [&](int t) { return t % 12 == (ch.root + 4) % 12; });
        return major ? 0x47 : 0x37;
    };
    Composer c(m);

    auto breakbeat = [&](int p, bool busy) {
        // Steps within two bars, played twice to fill the pattern. Snares on a beat are loud; the
        // others are softer, two semitones higher, and make the rhythm stumble.
        static const int kicks[] = {0, 10, 16 + 2, 16 + 10};
        static const int snares[] = {4, 12, 16 + 4, 16 + 7, 16 + 12, 16 + 14};
        for (int half = 0; half < 2; ++half) {
            for (int k : kicks)
                c.note(p, half * 32 + k, KICK, 49, kick_i, 64);
            for (int s : snares)
                c.note(p, half * 32 + s, SNARE, s % 4 == 0 ? 49 : 51, snare_i,
                       s % 4 == 0 ? 60 : 36);
        }
        for (int row = 0; row < ROWS; ++row)
            if (busy || row % 2 == 0)
                c.note(p, row, HAT, 49, hat_i, row % 2 ? 22 : 38);
    };
    auto reese = [&](int p, const Progression& prog) {
        for (int bar = 0; bar < 4; ++bar) {
            const int root = prog[static_cast<size_t>(bar)].root + 12;
            c.note(p, bar * 16, BASS, root, bass_i, 60);
            // Effect 3 makes the bass slide up an octave at step 10 and back at 12 rather than
            // strike again.
            c.note(p, bar * 16 + 10, BASS, root + 12, bass_i, 50, 3, 0x20);
            c.note(p, bar * 16 + 12, BASS, root, bass_i, 56, 3, 0x20);
        }
    };
    // Chords as fast arpeggios (the effect cycles the note every tick), one hit a beat.
    auto chip_arp = [&](int p, const Progression& prog, int volume) {
        for (int row = 0; row < ROWS; ++row) {
            const Chord& ch = prog[static_cast<size_t>(row / 16)];
            // Struck on the beats and on step 14. The rows between carry the effect alone, since
            // the arpeggio works just on rows where it is written; without them the chord would
            // shrink to its root.
            if (row % 4 == 0 || row % 16 == 14)
                c.note(p, row, ARP, arp_base(ch), arp_i, volume, 0, arp_param(ch));
            else
                c.effect(p, row, ARP, 0, arp_param(ch));
        }
    };
    // Wild runs: a random walk over the scale in sixteenths, octave jumps and slides.
    const int scale[] = {0, 2, 3, 5, 7, 8, 10, 11};
    auto runs = [&](int p, uint64_t seed, int volume) {
        // A generator of its own, so a run depends on its seed and not on what was drawn for the
        // instruments.
        Rng walk(seed);
        int degree = 7;
        for (int row = 0; row < ROWS; ++row) {
            // The last two rows of a bar are mostly left empty to let the run breathe. A skipped
            // row does not move the walk.
            if (row % 16 >= 14 && walk.uniform() < 0.7f)
                continue;
            // The walk starts at 7 and stays within 0 to 20. Degree 20 is 2 octaves and 7
            // semitones above E4, note 84, and the echo an octave higher is 96, the last playable
            // note. With a limit of 21 the echo would reach 97, which is KEY_OFF.
            degree = std::clamp(degree + walk.below(5) - 2, 0, 20);
            const int n = note_of("E4") + 12 * (degree / 8) + scale[degree % 8];
            const bool slide = walk.uniform() < 0.15f;
            c.note(p, row, RUN, n, pluck_i, row % 4 == 0 ? volume : volume - 10, slide ? 3 : 0,
                   slide ? 0x60 : 0);
            // The echo comes two rows later at a third of the volume, 50 giving 16.
            if (row + 2 < ROWS)
                c.note(p, row + 2, RUN2, n + 12, pluck_i, volume / 3);
        }
    };
    auto zaps = [&](int p) {
        // Starts on step 6 of each bar, and effect 2 on three rows in a row pulls the pitch down.
        for (int row = 6; row < ROWS; row += 16) {
            c.note(p, row, FX, note_of("E6"), zap_i, 40, 2, 0x30);
            c.effect(p, row + 1, FX, 2, 0x30);
            c.effect(p, row + 2, FX, 2, 0x30);
        }
    };
    auto stabs = [&](int p, const Progression& prog) {
        // The chord's tones fall from the highest to the lowest on steps 0, 3 and 6, three rows
        // apart against the beat of four.
        for (int bar = 0; bar < 4; ++bar) {
            const Chord& ch = prog[static_cast<size_t>(bar)];
            c.note(p, bar * 16, STAB, ch.tones[2] + 12, pluck_i, 50);
            c.note(p, bar * 16 + 3, STAB, ch.tones[1] + 12, pluck_i, 40);
            c.note(p, bar * 16 + 6, STAB, ch.tones[0] + 12, pluck_i, 44);
        }
    };

    const int intro = c.new_pattern();
    chip_arp(intro, prog_a, 40);
    // A row lasts about 87 ms at 172 bpm, so half a pattern takes 2.8 s and the 2.7 s riser just
    // fits before the next begins.
    c.note(intro, 0, FX, 49, riser_i, 40);
    c.note(intro, 32, FX, 49, riser_i, 50);
    const int drop = c.new_pattern();
    c.note(drop, 0, CRASH, 49, crash_i, 50);
    breakbeat(drop, false);
    reese(drop, prog_a);
    chip_arp(drop, prog_a, 34);
    const int wild1 = c.new_pattern();
    c.note(wild1, 0, CRASH, 49, crash_i, 44);
    // The wild patterns share bass and busy drums and differ in seed, chords and extras. zaps uses
    // FX and stabs uses STAB, so wild4 can hold both.
    breakbeat(wild1, true);
    reese(wild1, prog_a);
    runs(wild1, 11, 50);
    zaps(wild1);
    const int wild2 = c.new_pattern();
    breakbeat(wild2, true);
    reese(wild2, prog_b);
    runs(wild2, 23, 50);
    stabs(wild2, prog_b);
    const int wild3 = c.new_pattern();
    c.note(wild3, 0, CRASH, 49, crash_i, 44);
    breakbeat(wild3, true);
    reese(wild3, prog_a);
    runs(wild3, 37, 52);
    chip_arp(wild3, prog_a, 28);
    const int wild4 = c.new_pattern();
    breakbeat(wild4, true);
    reese(wild4, prog_b);
    runs(wild4, 41, 52);
    zaps(wild4);
    stabs(wild4, prog_b);
    const int breakdown = c.new_pattern();
    chip_arp(breakdown, prog_b, 38);
    stabs(breakdown, prog_b);
    c.note(breakdown, 0, FX, 49, riser_i, 34);
    c.note(breakdown, 32, FX, 49, riser_i, 48);
    // A roll over the last bar, from 20 to 50, leads back into the drop.
    for (int row = 48; row < ROWS; ++row)
        c.note(breakdown, row, SNARE, 49, snare_i, 20 + (row - 48) * 2);

    // The drop comes twice, and after the breakdown the wild patterns return in another order, so
    // six more sections need no new patterns.
    m.order = {intro,     drop, wild1, wild2, wild3, wild4,
               breakdown, drop, wild3, wild4, wild1, wild2};
    // Position 1 is the drop, so the intro is not repeated.
    m.restart = 1;
    return m;
}

} // namespace

// Each call composes the song anew and returns it by value. An index other than 0 or 1 gives the
// third song.
XmModule sample_song(int index) {
    switch (index) {
    case 0:
        return eternal_hate();
    case 1:
        return kav_dot();
    default:
        return sekrit();
    }
}
