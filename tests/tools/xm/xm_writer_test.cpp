// The module writer's files as a real player sees them: libopenmpt loads them, reads back the
// names and counts, and renders them.
#include "tools/xm/xm_writer.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <sstream>

namespace {

// Rate of each render; the tests also use it to turn seconds into sample indexes, so RATE / 20 is
// sample 2205, or 0.05 s.
constexpr int RATE = 44100;

// One cycle of a square wave, 32 samples high and 32 low, looped over its whole length. The note
// therefore sounds until an envelope or a key off ends it.
XmInstrument square_instrument(const std::string& name, bool sixteen_bit) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.sample.name = name + " wave";
    instrument.sample.sixteen_bit = sixteen_bit;
    for (int i = 0; i < 64; ++i)
        instrument.sample.pcm.push_back(i < 32 ? 12000 : -12000);
    instrument.sample.loop_start = 0;
    instrument.sample.loop_length = 64;
    return instrument;
}

// A level held for 4000 samples without a loop: a player that misreads the deltas hears a
// saw-tooth or noise instead of a flat line.
XmInstrument constant_instrument(int16_t level, bool sixteen_bit) {
    XmInstrument instrument;
    instrument.name = "flat";
    instrument.sample.sixteen_bit = sixteen_bit;
    instrument.sample.pcm.assign(4000, level);
    return instrument;
}

// The speed and tempo stay at XmModule's defaults. The times in the tests below count on 6 ticks
// of 0.02 s, so a row lasts 0.12 s and the 64 rows 7.68 s.
XmModule one_pattern_module(int channels, std::vector<XmInstrument> instruments) {
    XmModule module;
    module.name = "writer test";
    module.channels = channels;
    module.instruments = std::move(instruments);
    XmPattern pattern;
    pattern.rows = 64;
    // Cells lie row by row, so a cell's index is row * channels + channel.
    pattern.cells.resize(64 * channels);
    module.patterns.push_back(pattern);
    module.order = {0};
    return module;
}

// Instruments are numbered from 1, and 0 names none. Note 49 is C-4 and 97 is key off.
XmCell note_cell(int note, int instrument) {
    XmCell cell;
    cell.note = static_cast<uint8_t>(note);
    cell.instrument = static_cast<uint8_t>(instrument);
    return cell;
}

// The constructor throws on data it cannot load, which fails the calling test. The module keeps
// using the log, so each test declares the log before the player and it is destroyed after it.
std::unique_ptr<openmpt::module> load(const std::vector<uint8_t>& bytes, std::ostream& log) {
    return std::make_unique<openmpt::module>(bytes, log);
}

// A read may give fewer frames than asked for, so this repeats until the buffer is full or a read
// returns 0 at the song's end. The result is then cut to what was rendered and can be shorter than
// the time asked for.
std::vector<float> render(openmpt::module& player, double seconds) {
    std::vector<float> mono(static_cast<size_t>(seconds * RATE));
    size_t done = 0;
    while (done < mono.size()) {
        const size_t got = player.read(RATE, mono.size() - done, mono.data() + done);
        if (got == 0)
            break;
        done += got;
    }
    mono.resize(done);
    return mono;
}

// Takes samples from up to but not including to, and does not check them against the vector's
// size. An empty range gives 0 instead of a division by zero.
double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(XmWriter, PlayerReadsHeaderCountsAndNames) {
    XmModule module =
        one_pattern_module(6, {square_instrument("lead", false), square_instrument("pad", true)});
    // Values unlike the defaults show that the header's own fields are read: 64 * 5 * 2.5 / 140 is
    // 5.71 s, where speed 6 and tempo 125 would give 7.68 s.
    module.speed = 5;
    module.bpm = 140;
    std::ostringstream log;
    auto player = load(xm_encode(module), log);
    EXPECT_EQ(player->get_metadata("type"), "xm");
    EXPECT_EQ(player->get_metadata("title"), "writer test");
    EXPECT_EQ(player->get_num_channels(), 6);
    EXPECT_EQ(player->get_num_patterns(), 1);
    EXPECT_EQ(player->get_num_instruments(), 2);
    EXPECT_EQ(player->get_num_samples(), 2);
    EXPECT_EQ(player->get_instrument_names(), (std::vector<std::string>{"lead", "pad"}));
    EXPECT_EQ(player->get_sample_names(), (std::vector<std::string>{"lead wave", "pad wave"}));
    // 64 rows of 5 ticks, a tick lasting 2.5 / bpm seconds.
    EXPECT_NEAR(player->get_duration_seconds(), 64 * 5 * 2.5 / 140, 0.01);
    EXPECT_EQ(player->get_metadata("warnings"), "");
}

TEST(XmWriter, NotesOfEveryInstrumentSound) {
    // The middle instrument has no sample; the ones after it must still be found and heard.
    XmModule module = one_pattern_module(
        4, {square_instrument("a", false), XmInstrument{}, square_instrument("c", true)});
    module.instruments[1].name = "empty";
    module.patterns[0].cells[0] = note_cell(49, 1);
    // Index 32 * 4 + 1 is row 32, channel 1; instrument 3 is the one after the empty slot.
    module.patterns[0].cells[32 * 4 + 1] = note_cell(49, 3);
    std::ostringstream log;
    auto player = load(xm_encode(module), log);
    EXPECT_EQ(player->get_instrument_names(), (std::vector<std::string>{"a", "empty", "c"}));
    const std::vector<float> audio = render(*player, 7.6);
    // 32 rows of 0.12 s are 3.84 s, or 169344 samples. The checks stay 1000 samples, about 23 ms,
    // away from this boundary.
    const size_t half = static_cast<size_t>(32 * 0.12 * RATE);
    EXPECT_GT(rms(audio, 1000, half - 1000), 0.05);
    EXPECT_GT(rms(audio, half + 1000, audio.size()), 0.05);
}

TEST(XmWriter, SampleDeltasDecodeToTheWrittenLevels) {
    for (bool sixteen_bit : {false, true}) {
        SCOPED_TRACE(sixteen_bit ? "16-bit" : "8-bit");
        // 16384 is 64 * 256, so the level has an exact 8-bit value and both widths can be held to
        // the same limits.
        XmModule module = one_pattern_module(2, {constant_instrument(16384, sixteen_bit)});
        module.patterns[0].cells[0] = note_cell(49, 1); // C-4 plays at 8363 Hz
        std::ostringstream log;
        auto player = load(xm_encode(module), log);
        const std::vector<float> audio = render(*player, 0.4);
        // 4000 samples at 8363 Hz last 0.48 s; look at a stretch well inside the note.
        float low = 1, high = -1;
        for (size_t i = RATE / 20; i < static_cast<size_t>(RATE * 0.35); ++i) {
            low = std::min(low, audio[i]);
            high = std::max(high, audio[i]);
        }
        // The lower limit shows that the level is positive and audible; the next check lets it
        // vary by only 1% of its peak plus a small allowance.
        EXPECT_GT(low, 0.02f);
        EXPECT_LT(high - low, 0.01f * high + 1e-4f);
    }
}

TEST(XmWriter, VolumeEnvelopeEndsTheNote) {
    XmModule module = one_pattern_module(2, {square_instrument("pluck", false)});
    // Points are pairs of tick and level, with 64 the loudest. The first check ends at 0.1 s,
    // which is tick 5, where the level has fallen only to 48.
    module.instruments[0].volume_envelope = {{0, 64}, {10, 32}, {30, 0}};
    module.patterns[0].cells[0] = note_cell(49, 1);
    std::ostringstream log;
    auto player = load(xm_encode(module), log);
    const std::vector<float> audio = render(*player, 1.5);
    // 30 ticks of 0.02 s: loud at the start, silent once the envelope reaches zero.
    EXPECT_GT(rms(audio, 500, RATE / 10), 0.05);
    EXPECT_LT(rms(audio, RATE, audio.size()), 1e-4);
}

TEST(XmWriter, SustainHoldsUntilKeyOff) {
    XmModule module = one_pattern_module(2, {square_instrument("organ", false)});
    module.instruments[0].volume_envelope = {{0, 64}, {4, 64}, {8, 0}};
    // An index into the envelope's points: the level is held at {4, 64} until the key off. The
    // four ticks from there to zero take 0.08 s, so the note is silent by about 2.0 s, well before
    // the second check begins at 2.5 s.
    module.instruments[0].sustain_point = 1;
    module.patterns[0].cells[0] = note_cell(49, 1);
    module.patterns[0].cells[16 * 2] = note_cell(97, 0); // key off at row 16 (1.92 s)
    std::ostringstream log;
    auto player = load(xm_encode(module), log);
    const std::vector<float> audio = render(*player, 3.0);
    EXPECT_GT(rms(audio, RATE, RATE * 18 / 10), 0.05);
    EXPECT_LT(rms(audio, RATE * 25 / 10, audio.size()), 1e-4);
}

TEST(XmWriter, ShortPatternsAreFilledAndOrderIsFollowed) {
    XmModule module = one_pattern_module(4, {square_instrument("a", false)});
    // Leaves just the first three cells of row 0, while rows still says 64.
    module.patterns[0].cells.resize(3); // the rest of the pattern is written empty
    module.patterns[0].cells[0] = note_cell(49, 1);
    XmPattern short_pattern;
    short_pattern.rows = 16;
    // This pattern has a row count but no cells at all.
    module.patterns.push_back(short_pattern);
    module.order = {0, 1, 1, 0};
    std::ostringstream log;
    auto player = load(xm_encode(module), log);
    EXPECT_EQ(player->get_num_orders(), 4);
    // 160 rows of 0.12 s make 19.2 s. The tolerance is far below one row, so a pattern of the
    // wrong length or a skipped order entry would show.
    EXPECT_NEAR(player->get_duration_seconds(), (64 + 16 + 16 + 64) * 6 * 2.5 / 125, 0.01);
}

} // namespace
