// `handheld install [--build DIR]`: lays the built deliverables, the data files and the install
// keys into the device and runs Primset there. Prints
// {"root":..,"installed":[device paths],"items":"Items_qvga"|"Items_vga"}.
#include "command.h"
#include "installer.h"

#include <ce/handheld.h>

#include <cstdio>

namespace handheld {
namespace {

int Install(CommandArgs& args) {
    std::string buildDir;
    if (!TakeOption(args, "--build", buildDir)) return Fail("--build needs a folder");
    if (!args.words.empty()) return Fail("install: unexpected argument '" + args.words[0] + "'");
    if (buildDir.empty()) buildDir = DefaultBuildDir();

    InstallReport report;
    std::string error;
    if (!InstallIntoDevice(buildDir, report, error)) return Fail("install: " + error);

    std::string installed;
    for (const std::string& path : report.installed) {
        if (!installed.empty()) installed += ",";
        installed += JsonString(path);
    }
    std::printf("{\"root\":%s,\"installed\":[%s],\"items\":%s}\n",
                JsonString(ce::DeviceRoot()).c_str(), installed.c_str(),
                JsonString(report.items).c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("install", "[--build DIR]", Install,
                 "lay Sonvane from the build into the device, run Primset");

}  // namespace handheld
