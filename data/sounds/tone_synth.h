// Synthesises the notification sounds from short note descriptions: each note is a tone that
// glides from one pitch to another, with a soft attack and decay, optional vibrato and a few
// harmonics for colour.
#pragma once

#include <cstdint>
#include <vector>

namespace sounds {

struct Note {
    double startHz;     // pitch at the start of the note
    double endHz;       // pitch at its end (equal to startHz for a steady tone)
    double seconds;     // length of the note
    double gapSeconds;  // silence after it
    double vibratoHz;   // rate of a pitch wobble, 0 for none
    double brightness;  // 0 = pure sine, 1 = strong odd harmonics (square-like)
};

// Renders the notes one after the other at the given rate, peak level about 70 % of full
// scale so that the sounds never clip.
std::vector<int16_t> RenderNotes(const std::vector<Note>& notes, uint32_t sampleRate);

}  // namespace sounds
