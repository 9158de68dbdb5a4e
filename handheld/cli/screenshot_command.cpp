// handheld screenshot FILE.png: the device's screen as it is now, headless or not, saved as
// an RGB PNG of the screen's size. Prints {"screenshot":"FILE","width":W,"height":H}.
#include "automation/automation_client.h"
#include "command.h"
#include "png_file.h"

#include <ce/handheld.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace handheld {
namespace {

// A copy of the pixels of one whole frame: the server may composite while we copy, so copy
// again (a few times at most) when the frame counter moved meanwhile.
std::vector<uint8_t> CopyFrame(const ScreenMapping& screen) {
    const size_t size = static_cast<size_t>(screen.stride()) * static_cast<size_t>(screen.height());
    std::vector<uint8_t> pixels(size);
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint64_t before = screen.header().frame.load(std::memory_order_acquire);
        std::memcpy(pixels.data(), screen.pixels(), size);
        if (screen.header().frame.load(std::memory_order_acquire) == before) break;
    }
    return pixels;
}

int Screenshot(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("usage: handheld screenshot FILE.png");
    const std::string& file = args.words[0];
    AutomationClient client;
    int code = 0;
    if (!ConnectToDevice(client, code)) return code;
    std::string error;
    ScreenMapping screen;
    if (!client.MapScreen(screen, error)) return Fail(error);
    std::vector<uint8_t> pixels = CopyFrame(screen);
    if (!WritePng(file, pixels.data(), screen.width(), screen.height(), screen.stride(), error)) {
        return Fail("cannot write " + file + ": " + error);
    }
    std::printf("{\"screenshot\":%s,\"width\":%d,\"height\":%d}\n", JsonString(file).c_str(),
                screen.width(), screen.height());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("screenshot", "FILE.png", Screenshot, "save the screen as a PNG file");

}  // namespace handheld
