// handheld sounds: the sounds the device has played, oldest first, as one JSON object: when
// (UTC), which program, the image's size and SHA-256 (as sha256sum prints it for the file), its
// format and length, and whether the host heard it.
#include "automation/stack_automation.h"
#include "command.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace handheld {
namespace {

std::string UtcText(int64_t timeMs) {
    std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(timeMs % 1000));
    return text;
}

int Sounds(CommandArgs& args) {
    if (!args.words.empty()) return Fail("sounds takes no arguments");
    AutomationClient client;
    std::string error;
    if (!client.Connect(ce::DeviceRoot(), error)) {
        return Fail(error + " (is the device running? try: handheld run --headless)");
    }
    std::vector<SoundSummary> sounds;
    uint64_t dropped = 0;
    if (!ListSounds(client, sounds, dropped)) return Fail("the device server did not answer");
    std::string json = "{\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundSummary& s = sounds[i];
        if (i > 0) json += ',';
        json += "{\"time\":" + JsonString(UtcText(s.timeMs)) +
                ",\"program\":" + JsonString(ce::ToUtf8(s.program)) +
                ",\"size\":" + std::to_string(s.size) + ",\"sha256\":" + JsonString(s.sha256) +
                ",\"channels\":" + std::to_string(s.channels) +
                ",\"rate\":" + std::to_string(s.sampleRate) +
                ",\"bits\":" + std::to_string(s.bitsPerSample) +
                ",\"durationMs\":" + std::to_string(s.durationMs) +
                ",\"heard\":" + (s.heard ? "true" : "false") + "}";
    }
    json += "],\"dropped\":" + std::to_string(dropped) + "}";
    std::printf("%s\n", json.c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("sounds", "sounds  (the sounds played so far, in order)", Sounds);

}  // namespace handheld
