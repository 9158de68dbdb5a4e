// Additive synthesis of gliding notes with an attack/decay envelope.
#include "tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sounds {
namespace {

constexpr double kPeak = 0.7 * 32767.0;
constexpr double kAttackSeconds = 0.008;

double Envelope(double t, double length) {
    if (t < kAttackSeconds) return t / kAttackSeconds;
    // An exponential decay that reaches silence exactly at the end of the note, so that
    // notes never end with a click.
    const double rest = (length - t) / (length - kAttackSeconds);
    return std::clamp(rest, 0.0, 1.0) * std::exp(-3.0 * (1.0 - rest));
}

}  // namespace

std::vector<int16_t> RenderNotes(const std::vector<Note>& notes, uint32_t sampleRate) {
    std::vector<int16_t> out;
    const double dt = 1.0 / sampleRate;
    for (const Note& note : notes) {
        const auto count = static_cast<size_t>(note.seconds * sampleRate);
        double phase = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double t = i * dt;
            const double progress = t / note.seconds;
            double hz = note.startHz * std::pow(note.endHz / note.startHz, progress);
            if (note.vibratoHz > 0)
                hz *= 1.0 + 0.04 * std::sin(2 * std::numbers::pi * note.vibratoHz * t);
            phase += 2 * std::numbers::pi * hz * dt;
            double v = std::sin(phase);
            v += note.brightness * std::sin(3 * phase) / 3.0;
            v += note.brightness * std::sin(5 * phase) / 5.0;
            v /= 1.0 + note.brightness * (1.0 / 3.0 + 1.0 / 5.0);
            out.push_back(static_cast<int16_t>(std::lround(kPeak * Envelope(t, note.seconds) * v)));
        }
        out.insert(out.end(), static_cast<size_t>(note.gapSeconds * sampleRate), int16_t{0});
    }
    return out;
}

}  // namespace sounds
