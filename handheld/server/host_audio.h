// The host's speakers, for the sounds the device plays: on only while the screen is shown in a
// window (the display of `handheld run` says so, and its connection's end says the opposite);
// otherwise, and where the host has no audio, the device is silent. Played through SDL2's audio;
// a new sound replaces the one playing.
#pragma once

#include "server/wave_image.h"

#include <cstdint>
#include <memory>

namespace handheld {

class HostAudio {
  public:
    HostAudio();
    ~HostAudio();
    HostAudio(const HostAudio&) = delete;
    HostAudio& operator=(const HostAudio&) = delete;

    // The connection of the display says the screen is shown (on) or no longer (off).
    void SetShown(uint32_t connection, bool on);
    // A connection ended: when it was the display's, the device falls silent.
    void ConnectionClosed(uint32_t connection);
    bool shown() const { return display_ != 0; }

    // Plays the image's samples on the host while the screen is shown; the milliseconds they
    // are heard for, 0 when the device is silent or the host has no audio.
    uint32_t Play(const uint8_t* image, const WaveImageFormat& format);
    void Stop();

  private:
    struct Output;
    std::unique_ptr<Output> output_;
    uint32_t display_ = 0;  // the display's connection, 0 without one
};

}  // namespace handheld
