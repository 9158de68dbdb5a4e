// HostAudio: one SDL2 audio device, opened on the first sound heard and again whenever a sound
// comes in another format; samples are queued, so the server's thread never waits for them.
#include "server/host_audio.h"

#include <SDL.h>

namespace handheld {

struct HostAudio::Output {
    bool initialised = false;
    bool failed = false;  // the host has no audio: stay silent
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec opened{};

    ~Output() {
        if (device != 0) SDL_CloseAudioDevice(device);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const WaveImageFormat& format) {
        if (failed) return false;
        if (!initialised) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                failed = true;
                return false;
            }
            initialised = true;
        }
        const SDL_AudioFormat sampleFormat = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        if (device != 0 && opened.freq == static_cast<int>(format.sampleRate) &&
            opened.format == sampleFormat && opened.channels == format.channels) {
            return true;
        }
        if (device != 0) SDL_CloseAudioDevice(device);
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(format.sampleRate);
        wanted.format = sampleFormat;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &opened, 0);
        if (device == 0) opened = {};
        return device != 0;
    }

    void Clear() {
        if (device != 0) SDL_ClearQueuedAudio(device);
    }

    bool Queue(const uint8_t* samples, size_t size) {
        Clear();
        if (SDL_QueueAudio(device, samples, static_cast<Uint32>(size)) != 0) return false;
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
};

HostAudio::HostAudio() : output_(std::make_unique<Output>()) {}
HostAudio::~HostAudio() = default;

void HostAudio::SetShown(uint32_t connection, bool on) {
    if (on) {
        display_ = connection;
    } else if (display_ == connection) {
        display_ = 0;
        Stop();
    }
}

void HostAudio::ConnectionClosed(uint32_t connection) {
    SetShown(connection, false);
}

uint32_t HostAudio::Play(const uint8_t* image, const WaveImageFormat& format) {
    // Whole frames only: a cut-off last frame would be heard as a click.
    const size_t whole = format.dataSize - format.dataSize % format.blockAlign;
    if (!shown() || whole == 0 || !output_->Open(format)) return 0;
    if (!output_->Queue(image + format.dataOffset, whole)) return 0;
    return format.durationMs;
}

void HostAudio::Stop() {
    output_->Clear();
}

}  // namespace handheld
