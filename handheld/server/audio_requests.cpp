// The audio requests, answered from the wave devices, the sound log and the host's speakers.
#include "server/audio_requests.h"

#include "server/stack_device_control.h"
#include "server/wave_image.h"

#include <ce/wave.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace handheld {
namespace {

// The image in the descriptor that came with the request, read with pread so that a sender that
// shrinks its file meanwhile only makes the read short; false when it cannot be read whole.
bool ReadImage(int fd, uint64_t size, std::vector<uint8_t>& image) {
    // The size comes from the client, so it is bounded before it decides how much memory is
    // allocated.
    if (fd < 0 || size > proto::kMaxSoundImage) return false;
    image.resize(static_cast<size_t>(size));
    for (size_t done = 0; done < image.size();) {
        ssize_t n = pread(fd, image.data() + done, image.size() - done, static_cast<off_t>(done));
        // Zero means the file ended before the promised size; an image of size 0 skips the loop
        // and is left to ParseWaveImage.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void OnWaveOutQuery(Request<MessageId::WaveOutQuery>& r) {
    auto info = proto::Zeroed<proto::WaveOutInfo>();
    // The count is filled in whatever the index, so a caller learns how many devices exist even
    // when its index has no capabilities.
    info.count = r.device.waves.Count();
    WAVEOUTCAPSW caps{};
    info.result = r.device.waves.Capabilities(r.payload.index, caps);
    static_assert(sizeof caps == sizeof info.caps);
    // caps is copied only on success; otherwise the answer keeps its zeros beside the error in
    // result. The assertion above keeps the copy within both structures.
    if (info.result == MMSYSERR_NOERROR) std::memcpy(info.caps, &caps, sizeof caps);
    r.Answer(info);
}

// 517 switches streaming: the fault plan's "a2dp" makes it fail as the driver would.
void OnWaveOutMessage(Request<MessageId::WaveOutMessage>& r) {
    const proto::WaveOutMessage& p = r.payload;
    // The order of the tests matters: Take is reached only for a streaming message to an existing
    // device, so other messages never touch the fault armed for it.
    if (p.index < r.device.waves.Count() && p.message == WODM_BT_A2DP_STREAM &&
        r.device.faults.Take(kBluetoothArea, bt_operations::kA2dp) != 0) {
        r.Answer(MMSYSERR_ERROR);
        return;
    }
    r.Answer(r.device.waves.Message(p.index, p.message, p.param1, p.param2));
}

void OnPlaySound(Request<MessageId::PlaySound>& r) {
    // An armed fault answers before the descriptor is read, so the sound is neither played nor
    // logged, and even a bad image gets the fault's error.
    if (uint32_t error = r.device.faults.Take(kBluetoothArea, bt_operations::kSound)) {
        r.Answer(0, error);
        return;
    }
    std::vector<uint8_t> image;
    WaveImageFormat format;
    std::string why;
    // Parsing runs only on an image that was read whole; both failures give the same error and
    // leave no entry in the log.
    if (!ReadImage(r.attached, r.payload.size, image) ||
        !ParseWaveImage(image.data(), image.size(), format, why)) {
        r.Answer(0, ERROR_INVALID_DATA);
        return;
    }
    // Play comes first because its result decides the heard flag. A sound that returns 0 is still
    // logged, as not heard, and the request is answered with 0 without an error.
    uint32_t heardMs = r.device.hostAudio.Play(image.data(), format);
    r.device.sounds.Add(std::chrono::system_clock::now(), r.connection.program(), image.data(),
                        format, heardMs > 0);
    r.Answer(heardMs);
}

void OnStopSound(Request<MessageId::StopSound>& r) {
    r.device.hostAudio.Stop();
    r.Answer(1);
}

void OnSpeakerphone(Request<MessageId::Speakerphone>& r) {
    WaveDevices& waves = r.device.waves;
    if (uint32_t error = r.device.faults.Take(kBluetoothArea, bt_operations::kSpeakerphone)) {
        // The fault comes before the choice of operation, so it fails reading the state as well as
        // setting it.
        r.Answer(0, error);
    } else if (r.payload.op == proto::kSpeakerphoneGet) {
        // A read is answered before mode is checked, so whatever mode holds does not matter here.
        r.Answer(waves.speakerphone() ? 1 : 0);
    } else if (r.payload.mode > 1) {
        r.Answer(0, ERROR_INVALID_PARAMETER);
    } else {
        waves.SetSpeakerphone(r.payload.mode == 1);
        // Only 0 or 1 gets this far, and the answer repeats the state just set.
        r.Answer(r.payload.mode);
    }
}

void OnListSound(Request<MessageId::ListSound>& r) {
    const SoundLog& log = r.device.sounds;
    auto entry = proto::Zeroed<proto::SoundEntry>();
    entry.dropped = log.dropped();
    // An index past the end is no error: exists stays 0, which lets a client count up from 0 until
    // it meets such an entry. dropped is reported either way.
    if (r.payload.index < log.records().size()) {
        const SoundRecord& s = log.records()[r.payload.index];
        entry.exists = 1;
        entry.heard = s.heard ? 1 : 0;
        entry.timeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(s.time.time_since_epoch())
                .count();
        entry.size = s.size;
        // The smaller of the two sizes bounds the copy, so neither the record nor the entry is
        // overrun.
        std::memcpy(entry.sha256, s.sha256.data(), std::min(s.sha256.size(), sizeof entry.sha256));
        entry.channels = s.format.channels;
        entry.sampleRate = s.format.sampleRate;
        entry.bitsPerSample = s.format.bitsPerSample;
        entry.durationMs = s.format.durationMs;
        proto::SetText(entry.program, s.program);
    }
    r.Answer(entry);
}

void OnHostAudio(Request<MessageId::HostAudio>& r) {
    // The setting is kept under the connection's id, and any value of on other than 1 counts as
    // off.
    r.device.hostAudio.SetShown(r.connection.id(), r.payload.on == 1);
    r.Answer(1);
}

}  // namespace handheld
