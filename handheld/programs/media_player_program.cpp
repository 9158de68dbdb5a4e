// "\Windows\wmplayer.exe [FILE]": the media player stand-in. It plays nothing; its window of
// the class "ce.MediaPlayer", titled "Media Player", shows the file it was given.
#include "command_line.h"
#include "program_window.h"

#include <ce/module.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    using namespace handheld::programs;
    std::u16string file = SingleArgument(commandLine != nullptr ? commandLine : u"");
    return RunProgramWindow(instance, u"ce.MediaPlayer", u"Media Player",
                            file.empty() ? u"No file" : file);
}
