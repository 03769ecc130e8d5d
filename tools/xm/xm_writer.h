// Writer of FastTracker 2 extended modules (.xm, version 0x0104), for the sample report's
// songs and the tests' small modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XmSample {
    std::string name;
    std::vector<int16_t> pcm; // plain samples; written as 8-bit deltas unless sixteen_bit
    bool sixteen_bit = false;
    uint32_t loop_start = 0;  // in samples
    uint32_t loop_length = 0; // in samples; 0 means no loop
    bool ping_pong = false;
    uint8_t volume = 64; // 0-64
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0; // semitones relative to C-4 at 8363 Hz
};

struct XmEnvelopePoint {
    uint16_t tick;
    uint16_t value; // 0-64
};

struct XmInstrument {
    std::string name;
    XmSample sample;                              // one sample, mapped to every note
    std::vector<XmEnvelopePoint> volume_envelope; // empty: envelope off
    int sustain_point = -1;                       // -1: no sustain
    uint16_t fadeout = 0;
};

struct XmCell {
    uint8_t note = 0;       // 0 none, 1-96 (1 = C-0), 97 key off
    uint8_t instrument = 0; // 0 none, else 1-based
    uint8_t volume = 0;     // 0 none, 0x10-0x50 set volume, other volume-column effects
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells; // rows x channels, row by row
};

struct XmModule {
    std::string name;
    int channels = 4; // 2-32, even
    int speed = 6;    // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<int> order; // pattern indices
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    bool linear_frequencies = true;
};

// The module's file bytes; every header-size field equals the bytes written.
std::vector<uint8_t> xm_encode(const XmModule& module);
