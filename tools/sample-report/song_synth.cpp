// The instruments' waves, computed in doubles from fixed seeds and scaled to 16-bit samples
// at the end.
#include "tools/sample-report/song_synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double PI = 3.14159265358979323846;
// Two octaves up is a factor of 4, the same 4 as in RATE. Changing one without the other would put
// all the instruments out of tune with their notes.
constexpr int RELATIVE_NOTE = 24; // puts C-4 at 8363 Hz x 4

std::vector<int16_t> to_pcm(const std::vector<double>& wave, double peak) {
    // The tiny starting value keeps a silent wave from dividing by zero; it simply stays silent.
    double top = 1e-9;
    for (double v : wave)
        top = std::max(top, std::fabs(v));
    std::vector<int16_t> pcm(wave.size());
    // The loudest sample lands exactly on peak, so the generators need not watch their levels.
    // With 0.95 it becomes 31129; a peak above 1 would overflow 16 bits.
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(wave[i] / top * peak * 32767));
    return pcm;
}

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

} // namespace

namespace synth {

std::vector<double> saw_stack(const std::vector<int>& cycles, int loop, int harmonics,
                              double brightness) {
    std::vector<double> wave(static_cast<size_t>(loop), 0.0);
    for (size_t v = 0; v < cycles.size(); ++v) {
        const double phase0 = 0.37 * static_cast<double>(v);
        for (int n = 1; n <= harmonics; ++n) {
            // The 1/n series of a saw with an extra roll-off: at n equal to brightness a harmonic
            // is down to 37 % of its plain saw level.
            const double amplitude = std::exp(-n / brightness) / n;
            // n * cycles[v] is a whole number of turns over the loop, so the sample after the last
            // equals the first. It must stay below loop / 2 or the harmonic folds back as a false
            // pitch; 40 harmonics of 130 cycles make 5200, under the 8192 of a 16384-sample loop.
            const double step = 2 * PI * n * cycles[v] / loop;
            // Scaling the phase by n shifts a voice in time without changing its shape, so the
            // voices do not all peak together at the start.
            for (int i = 0; i < loop; ++i)
                wave[static_cast<size_t>(i)] += amplitude * std::sin(step * i + phase0 * n);
        }
    }
    return wave;
}

std::vector<double> pulse_stack(const std::vector<int>& cycles, int loop, int harmonics,
                                double duty) {
    std::vector<double> wave(static_cast<size_t>(loop), 0.0);
    for (size_t v = 0; v < cycles.size(); ++v)
        for (int n = 1; n <= harmonics; ++n) {
            // The Fourier series of a pulse of this duty. At 0.5 the even harmonics vanish and
            // leave a square; at 0.25 it is every fourth one. Starting from n = 1 leaves out the
            // constant term, so the wave has no offset.
            const double amplitude = std::sin(PI * n * duty) / n * std::exp(-n / 30.0);
            const double step = 2 * PI * n * cycles[v] / loop;
            for (int i = 0; i < loop; ++i)
                wave[static_cast<size_t>(i)] += amplitude * std::cos(step * i + v * 1.1 * n);
        }
    return wave;
}

std::vector<double> bass_cycle(double grit) {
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
        // The burst is one sample longer than the period because the filter reads back PERIOD + 1:
        // at i = 129 it takes wave[1] and wave[0].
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
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // Falls from 46 + 150 * punch towards 46 Hz, so a punch of 0.7 starts at 151 Hz and 1.3 at
        // 241 Hz.
        const double frequency = 46 + punch * 150 * std::exp(-t * 28);
        // The phase is summed step by step because the frequency keeps changing; multiplying the
        // current frequency by t would bend the pitch wrongly.
        phase += 2 * PI * frequency / RATE;
        const double body = std::sin(phase) * std::exp(-t * 6.5);
        const double click = std::exp(-t * 400) * 0.6;
        // The click and body together can exceed 1; tanh rounds them off into a warm overdrive and
        // keeps the result within -1..1.
        wave[i] = std::tanh((body + click) * 1.6);
    }
    return wave;
}

std::vector<double> noise(Rng& rng, size_t length, double highpass) {
    std::vector<double> wave(length);
    double previous_in = 0, previous_out = 0;
    for (size_t i = 0; i < length; ++i) {
        const double in = rng.range(-1, 1);
        // A steady input cancels in the difference and the feedback lets the rest die away, so
        // slow movement is removed and quick changes pass.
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
        // The body fades nearly twice as fast as the hiss. After 0.1 s it is at 0.035 against
        // 0.18, so the drum starts with a pitch and ends as noise.
        const double body = std::sin(2 * PI * tone * t) * std::exp(-t * 30) * 0.7;
        wave[i] = body + hiss[i] * std::exp(-t * 16) * 0.9;
    }
    return wave;
}

std::vector<double> clap(Rng& rng) {
    const size_t length = static_cast<size_t>(0.3 * RATE);
    std::vector<double> hiss = noise(rng, length, 0.5);
    std::vector<double> wave(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        double level = std::exp(-t * 14) * 0.7;
        for (int burst = 0; burst < 3; ++burst) {
            // Bursts start at 0, 11 and 22 ms. Each falls to about 14 % before the next begins,
            // which keeps them apart to the ear. Their sum with the tail may pass 1, which to_pcm
            // scales down later.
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
        // Taking only the sign of the sine makes a square wave. The factor 8.2 lifts the partials
        // to between about 1.7 and 6.6 kHz while keeping their ratios.
        for (double f : partials)
            metal += std::sin(2 * PI * f * 8.2 * t) > 0 ? 1 : -1;
        // Six squares sum to at most 6, so the metal is held to 0.6 beside the hiss. The fade
        // comes before the filter.
        const double in = (metal / 6 * 0.6 + hiss[i]) * std::exp(-t * decay);
        previous_out = 0.45 * (previous_out + in - previous_in);
        previous_in = in;
        wave[i] = previous_out;
    }
    return wave;
}

std::vector<double> riser(Rng& rng, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    double low = 0, phase = 0;
    for (size_t i = 0; i < length; ++i) {
        // Time as a fraction of the whole sweep, 0 to 1, so the shape is the same for any length.
        const double t = i / RATE / seconds;
        // The smoothing factor opens from 0.02 to 0.52: the noise starts as a dull rumble and
        // brightens, while the sine below climbs from 200 to 2000 Hz.
        const double k = 0.02 + 0.5 * t * t;
        low += k * (rng.range(-1, 1) - low);
        phase += 2 * PI * (200 + 1800 * t * t) / RATE;
        // Volume grows with t, and the last factor fades it out over the final fortieth, about 68
        // ms of a 2.7 s riser, so the sample does not end in a click.
        wave[i] = (low * 2.5 + 0.25 * std::sin(phase)) * t * std::min(1.0, (1 - t) * 40);
    }
    return wave;
}

std::vector<double> bell(double ratio, double index, double seconds) {
    const size_t length = static_cast<size_t>(seconds * RATE);
    std::vector<double> wave(length);
    const double f = RATE / PERIOD;
    for (size_t i = 0; i < length; ++i) {
        const double t = i / RATE;
        // The modulation dies away faster than the volume, 4 against 2.2, so a note begins bright
        // and settles into a nearly pure sine.
        const double mod = index * std::exp(-t * 4) * std::sin(2 * PI * f * ratio * t);
        wave[i] = std::sin(2 * PI * f * t + mod) * std::exp(-t * 2.2);
    }
    return wave;
}

XmInstrument one_shot(const char* name, const std::vector<double>& wave, uint8_t volume,
                      uint8_t panning) {
    return instrument(name, to_pcm(wave, 0.95), 0, 0, volume, panning);
}

XmInstrument looped(const char* name, const std::vector<double>& wave, uint8_t volume,
                    uint8_t panning) {
    // The loop spans the whole wave, so the wave must join its own start; saw_stack and
    // pulse_stack make sure of that with whole cycles.
    return instrument(name, to_pcm(wave, 0.95), 0, static_cast<int>(wave.size()), volume, panning);
}

XmInstrument with_envelope(XmInstrument in, std::vector<XmEnvelopePoint> points, int sustain,
                           uint16_t fadeout) {
    // The instrument is taken and returned by value, so the call can wrap one_shot or looped
    // directly. The sustain number is an index into points, not a tick.
    in.volume_envelope = std::move(points);
    in.sustain_point = sustain;
    in.fadeout = fadeout;
    return in;
}

XmInstrument with_finetune(XmInstrument in, int8_t finetune) {
    in.sample.finetune = finetune;
    return in;
}

} // namespace synth
