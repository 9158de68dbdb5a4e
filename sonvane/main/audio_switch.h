// The stereo and mono switch of a headset's service item: the monitor is asked for the current
// state, then told to switch to the opposite one.
#pragma once

enum class AudioPath { Stereo, Mono };

// GET, then (unless the service is disabled, which shows "S41") SET with the negated state and
// lParam = group | item << 16 under the wait cursor; "S42" when the monitor does not answer 1.
void SwitchAudio(AudioPath path, int group, int item);
