// Writes the monitor's five notification sounds into the folder named on the command line.
// Each sound has its own shape so that the user can tell them apart by ear:
//   acr.wav   audio resumed after a call    a rising two-note chime
//   asms.wav  SMS reply sent                three quick high blips
//   icc.wav   call answered automatically   an upward sweep
//   icr.wav   call rejected automatically   a falling, buzzy two-note figure
//   spka.wav  speakerphone switched on      a warbling middle tone
#include <cstdio>
#include <string>
#include <vector>

#include "tone_synth.h"
#include "wav_writer.h"

namespace {

constexpr uint32_t kSampleRate = 22050;

struct SoundFile {
    const char* name;
    std::vector<sounds::Note> notes;
};

const std::vector<SoundFile>& SoundFiles() {
    static const std::vector<SoundFile> files = {
        {"acr.wav", {{523.25, 523.25, 0.14, 0.02, 0, 0.1}, {783.99, 783.99, 0.24, 0, 0, 0.1}}},
        {"asms.wav",
         {{1200, 1200, 0.06, 0.04, 0, 0},
          {1500, 1500, 0.06, 0.04, 0, 0},
          {1800, 1800, 0.09, 0, 0, 0}}},
        {"icc.wav", {{600, 1250, 0.40, 0, 0, 0.2}}},
        {"icr.wav", {{659.25, 659.25, 0.18, 0.03, 0, 0.8}, {440, 415, 0.26, 0, 0, 0.8}}},
        {"spka.wav", {{900, 900, 0.50, 0, 9, 0.3}}},
    };
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const SoundFile& file : SoundFiles()) {
        const std::string path = folder + "/" + file.name;
        if (!sounds::WriteWav(path, sounds::RenderNotes(file.notes, kSampleRate), kSampleRate)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
