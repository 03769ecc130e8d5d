/*
 * Turns a module description into the bytes of an XM (Extended Module) music file, built in memory
 * by appending to one vector. xm_encode sets the order a reader expects: module header, patterns,
 * then each instrument's header with its sample header and data right behind it. Block sizes are
 * written ahead as constants, except a pattern's packed size, which is filled in once its cells
 * are out. Numbers go out low byte first, whatever the host's byte order.
 */
#include "tools/xm/xm_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// 4 bytes of size, eight 16-bit fields and 256 order bytes: 4 + 16 + 256 = 276.
constexpr uint32_t XM_HEADER_SIZE = 276;       // from the size field to the end of the order table
constexpr uint32_t XM_PATTERN_HEADER = 9;      // length, packing, rows, packed size
constexpr uint32_t XM_INSTRUMENT_HEADER = 263; // with one or more samples following
constexpr uint32_t XM_EMPTY_INSTRUMENT = 29;   // size, name, type, sample count
constexpr uint32_t XM_SAMPLE_HEADER = 40;
constexpr int XM_ENVELOPE_POINTS = 12;

void put_u8(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value));
}

void put_u16(std::vector<uint8_t>& out, unsigned value) {
    put_u8(out, value & 0xff);
    put_u8(out, (value >> 8) & 0xff);
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    put_u16(out, value & 0xffff);
    put_u16(out, value >> 16);
}

// Writes text cut or zero-padded to exactly width bytes.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    // A text that fills the width gets no ending zero: a 25-character module name keeps its first
    // 20 characters and nothing marks the end.
    for (size_t i = 0; i < width; ++i)
        put_u8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Overwrites two bytes that must already be in out; it never makes the vector longer.
void put_u16_at(std::vector<uint8_t>& out, size_t at, unsigned value) {
    out[at] = static_cast<uint8_t>(value & 0xff);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

void write_module_header(std::vector<uint8_t>& out, const XmModule& module) {
    put_text(out, "Extended Module: ", 17);
    put_text(out, module.name, 20);
    put_u8(out, 0x1a);
    put_text(out, "Tarnholm mkreport", 20);
    put_u16(out, 0x0104);
    put_u32(out, XM_HEADER_SIZE);
    // The table has 256 slots, so a longer order is cut, and the length field is cut with it.
    const size_t song_length = std::min<size_t>(module.order.size(), 256);
    put_u16(out, static_cast<unsigned>(song_length));
    put_u16(out, static_cast<unsigned>(module.restart));
    put_u16(out, static_cast<unsigned>(module.channels));
    put_u16(out, static_cast<unsigned>(module.patterns.size()));
    put_u16(out, static_cast<unsigned>(module.instruments.size()));
    put_u16(out, module.linear_frequencies ? 1 : 0);
    put_u16(out, static_cast<unsigned>(module.speed));
    put_u16(out, static_cast<unsigned>(module.bpm));
    for (size_t i = 0; i < 256; ++i)
        put_u8(out, i < song_length ? static_cast<unsigned>(module.order[i]) : 0);
}

// One cell in the packed form: a flag byte naming the fields that follow, then those fields.
// An empty cell takes one byte.
void write_packed_cell(std::vector<uint8_t>& out, const XmCell& cell) {
    // The array's order is the order of the flag bits, bit 0 for the note up to bit 4 for the
    // parameter, so it must not change.
    const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
    // Bit 7 marks the packed form. Note 49 with instrument 1 and nothing else gives flags 0x83 and
    // the bytes 83 31 01; a cell with all five fields takes 6 bytes.
    uint8_t flags = 0x80;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0)
            flags |= static_cast<uint8_t>(1 << i);
    put_u8(out, flags);
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0)
            put_u8(out, fields[i]);
}

// Cells missing from a short pattern are written empty.
void write_pattern(std::vector<uint8_t>& out, const XmPattern& pattern, int channels) {
    // A pattern with 0 rows is written as one row, and cells beyond rows times channels are
    // dropped.
    const int rows = std::clamp(pattern.rows, 1, 256);
    put_u32(out, XM_PATTERN_HEADER);
    put_u8(out, 0);
    put_u16(out, static_cast<unsigned>(rows));
    // The packed size is known only after the cells are written, so two bytes are held here and
    // filled in at the end.
    const size_t size_at = out.size();
    put_u16(out, 0);
    const size_t data_start = out.size();
    const XmCell empty;
    const size_t count = static_cast<size_t>(rows) * channels;
    for (size_t i = 0; i < count; ++i)
        write_packed_cell(out, i < pattern.cells.size() ? pattern.cells[i] : empty);
    put_u16_at(out, size_at, static_cast<unsigned>(out.size() - data_start));
}

void write_envelope_points(std::vector<uint8_t>& out, const std::vector<XmEnvelopePoint>& points) {
    // All 12 slots are written whatever the envelope holds, because the fields behind them sit at
    // fixed places. Further points are dropped.
    for (int i = 0; i < XM_ENVELOPE_POINTS; ++i) {
        const bool used = i < static_cast<int>(points.size());
        put_u16(out, used ? points[i].tick : 0);
        put_u16(out, used ? points[i].value : 0);
    }
}

void write_instrument_header(std::vector<uint8_t>& out, const XmInstrument& instrument) {
    // xm_encode makes the same test before writing a sample; if the two disagreed, the sample
    // count would not match the bytes that follow.
    const bool has_sample = !instrument.sample.pcm.empty();
    const size_t start = out.size();
    put_u32(out, has_sample ? XM_INSTRUMENT_HEADER : XM_EMPTY_INSTRUMENT);
    put_text(out, instrument.name, 22);
    put_u8(out, 0);
    put_u16(out, has_sample ? 1 : 0);
    if (!has_sample)
        return;
    put_u32(out, XM_SAMPLE_HEADER);
    for (int note = 0; note < 96; ++note)
        put_u8(out, 0); // every note plays sample 0
    const int points =
        std::min<int>(static_cast<int>(instrument.volume_envelope.size()), XM_ENVELOPE_POINTS);
    write_envelope_points(out, instrument.volume_envelope);
    write_envelope_points(out, {});
    // A sustain point outside the points actually written is dropped, and its flag stays off.
    const bool sustain = instrument.sustain_point >= 0 && instrument.sustain_point < points;
    put_u8(out, static_cast<unsigned>(points));
    put_u8(out, 0);                                                             // panning points
    put_u8(out, sustain ? static_cast<unsigned>(instrument.sustain_point) : 0); // volume sustain
    put_u8(out, 0);                                                             // volume loop start
    put_u8(out, 0);                                                             // volume loop end
    put_u8(out, 0);                                                             // panning sustain
    put_u8(out, 0);                                                      // panning loop start
    put_u8(out, 0);                                                      // panning loop end
    // Bit 0 turns the envelope on and bit 1 its sustain, so an envelope with a valid sustain point
    // gives 3.
    put_u8(out, (points > 0 ? 1 : 0) | (points > 0 && sustain ? 2 : 0)); // volume type
    put_u8(out, 0);                                                      // panning type
    for (int i = 0; i < 4; ++i)
        put_u8(out, 0); // vibrato type, sweep, depth, rate
    put_u16(out, instrument.fadeout);
    // Filling up to the constant keeps the block as long as its size field says: 241 bytes are out
    // by now, so 22 zeros follow.
    while (out.size() - start < XM_INSTRUMENT_HEADER)
        put_u8(out, 0); // reserved
}

void write_sample_header(std::vector<uint8_t>& out, const XmSample& sample) {
    const uint32_t unit = sample.sixteen_bit ? 2 : 1;
    const uint32_t length = static_cast<uint32_t>(sample.pcm.size());
    // Clamping the start first keeps length - loop_start from wrapping below zero. With 1000
    // 16-bit samples, start 800 and loop length 500, the loop is cut to 200, and the header says
    // 2000, 1600 and 400 bytes.
    const uint32_t loop_start = std::min(sample.loop_start, length);
    const uint32_t loop_length = std::min(sample.loop_length, length - loop_start);
    put_u32(out, length * unit);
    put_u32(out, loop_start * unit);
    put_u32(out, loop_length * unit);
    put_u8(out, std::min<unsigned>(sample.volume, 64));
    put_u8(out, static_cast<uint8_t>(sample.finetune));
    // The low two bits give the loop: 0 none, 1 forward, 2 ping-pong. 0x10 marks 16-bit data, so a
    // 16-bit ping-pong sample has type 0x12.
    unsigned type = loop_length == 0 ? 0 : (sample.ping_pong ? 2 : 1);
    if (sample.sixteen_bit)
        type |= 0x10;
    put_u8(out, type);
    put_u8(out, sample.panning);
    put_u8(out, static_cast<uint8_t>(sample.relative_note));
    put_u8(out, 0);
    put_text(out, sample.name, 22);
}

// Sample data as differences from the previous sample, the way the format stores it.
void write_sample_data(std::vector<uint8_t>& out, const XmSample& sample) {
    if (sample.sixteen_bit) {
        int16_t previous = 0;
        for (int16_t s : sample.pcm) {
            // The difference wraps at 16 bits and a reader's sum wraps back: 30000 to -30000 is
            // stored as 5536, and 30000 + 5536 is -30000 again in 16 bits.
            put_u16(out, static_cast<uint16_t>(s - previous));
            previous = s;
        }
        return;
    }
    int8_t previous = 0;
    for (int16_t s : sample.pcm) {
        // Keeps the high byte, 0x1234 becoming 0x12. Differences are taken between these reduced
        // values, so the lost low bits don't add up along the sample.
        const int8_t value = static_cast<int8_t>(s >> 8);
        put_u8(out, static_cast<uint8_t>(value - previous));
        previous = value;
    }
}

} // namespace

std::vector<uint8_t> xm_encode(const XmModule& module) {
    std::vector<uint8_t> out;
    write_module_header(out, module);
    for (const XmPattern& pattern : module.patterns)
        write_pattern(out, pattern, module.channels);
    for (const XmInstrument& instrument : module.instruments) {
        write_instrument_header(out, instrument);
        // The header already written says 0 samples, so nothing may follow it; the instrument
        // still keeps its number.
        if (instrument.sample.pcm.empty())
            continue;
        write_sample_header(out, instrument.sample);
        write_sample_data(out, instrument.sample);
    }
    return out;
}
