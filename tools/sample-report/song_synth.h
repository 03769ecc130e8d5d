// The sample songs' synthesiser: the waves of their instruments (saw and square pads, sine
// bass, plucked strings, noise drums, bells), made at one rate and turned into module samples.
#pragma once

#include "tools/draw/picture.h"
#include "tools/xm/xm_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int PERIOD = 128;         // samples per cycle of a pitched wave at C-4
constexpr double RATE = 8363.0 * 4; // the rate every sample is made at

// ---- waves: unscaled, in about -1..1 -------------------------------------------------------

// Band-limited saw voices, each making a whole number of cycles in the loop so it repeats
// without a click; cycles lists them (128 is exactly the pitch of C-4).
std::vector<double> saw_stack(const std::vector<int>& cycles, int loop, int harmonics,
                              double brightness);
// A square (odd harmonics) or, with duty below 0.5, a pulse wave, band-limited.
std::vector<double> pulse_stack(const std::vector<int>& cycles, int loop, int harmonics,
                                double duty);
// One cycle of a sine with a few overtones, for the bass.
std::vector<double> bass_cycle(double grit);
// A plucked string (Karplus-Strong) ringing at C-4 and fading by damping each period.
std::vector<double> pluck(Rng& rng, double seconds, double damping);
// A bass drum whose pitch falls from higher with more punch.
std::vector<double> kick(double punch, double seconds);
// Noise through a one-pole high-pass of the given coefficient (near 1: more bass removed).
std::vector<double> noise(Rng& rng, size_t length, double highpass);
// A snare drum: a sine body at tone Hz under a burst of hiss.
std::vector<double> snare(Rng& rng, double tone, double seconds);
// Hand claps: three quick bursts of noise, then a tail.
std::vector<double> clap(Rng& rng);
// Metallic cymbal noise fading at the given rate.
std::vector<double> cymbal(Rng& rng, double decay, double seconds);
// A noise sweep rising over the given time, for the build-ups.
std::vector<double> riser(Rng& rng, double seconds);
// An electric-piano-like bell: a sine at C-4 modulated by a sine at ratio times its pitch.
std::vector<double> bell(double ratio, double index, double seconds);

// ---- instruments: a wave as a module's 16-bit sample, played at RATE for C-4 -----------------

// Played once from the start; the wave is scaled to 95 % of full scale.
XmInstrument one_shot(const char* name, const std::vector<double>& wave, uint8_t volume,
                      uint8_t panning = 128);
// Repeated whole for as long as the note lasts; scaled as one_shot.
XmInstrument looped(const char* name, const std::vector<double>& wave, uint8_t volume,
                    uint8_t panning = 128);
// The instrument with a volume envelope (sustain -1: none) and a fade-out after key-off.
XmInstrument with_envelope(XmInstrument in, std::vector<XmEnvelopePoint> points, int sustain,
                           uint16_t fadeout);
// The instrument with its sample's finetune set.
XmInstrument with_finetune(XmInstrument in, int8_t finetune);

} // namespace synth
