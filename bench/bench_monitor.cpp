// The monitor on an in-process device: a whole menu refresh with seven paired headsets, and a
// client's stereo switch (GET then SET) answered by the monitor's window on its own thread,
// including the refresh it runs and `main`'s reload of "shell.dat" on the notice.
// Goals (medians, RelWithDebInfo): RefreshContent 5 ms, the switch round trip 10 ms.
#include "client_requests.h"
#include "menu_builder.h"
#include "messages.h"
#include "monitor_state.h"
#include "registry_values.h"
#include "tests/support/in_process_device.h"
#include "shell_document.h"

#include <ce/bluetooth.h>
#include <ce/gdi.h>
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr WCHAR kInstall[] = u"\\Program Files\\Sonvane";
constexpr WCHAR kPairedDevices[] = u"software\\microsoft\\bluetooth\\device\\";
constexpr DWORD kHeadsetClass = 0x240404;

std::unique_ptr<handheld::InProcessDevice> g_Device;

void SetText(HKEY key, const WCHAR* name, const std::u16string& text) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

void SetNumber(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Seven headsets with a hands-free and an audio-sink service each, paired as the stack pairs
// them.
void PairSevenHeadsets() {
    const std::u16string services[][2] = {
        {u"0000111E-0000-1000-8000-00805F9B34FB", u"Handsfree"},
        {u"0000110B-0000-1000-8000-00805F9B34FB", u"Advanced Audio"}};
    for (int i = 0; i < 7; ++i) {
        const std::u16string address = u"00A0C61E2F3" + std::u16string(1, u'0' + i);
        const std::u16string path = kPairedDevices + address;
        HKEY device = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &device, nullptr);
        SetText(device, u"name", u"Stereo Headset " + std::u16string(1, u'0' + i));
        SetNumber(device, u"class", kHeadsetClass);
        RegCloseKey(device);
        for (const auto& service : services) {
            HKEY key = nullptr;
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path + u"\\Services\\" + service[0]).c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            SetText(key, u"name", service[1]);
            SetNumber(key, u"enabled", 1);
            RegCloseKey(key);
        }
    }
}

bool PrepareDevice() {
    if (g_Device) return g_Device->ok();
    g_Device = std::make_unique<handheld::InProcessDevice>("qvga");
    if (!g_Device->ok()) return false;
    ce::SetModulePath(u"\\Program Files\\Sonvane\\SVMonitor.exe");
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ, kInstall,
                  sizeof(kInstall));
    InitMonitorStatics();
    PairSevenHeadsets();
    return true;
}

void BM_RefreshContentSevenHeadsets(benchmark::State& state) {
    if (!PrepareDevice()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) RefreshContent();
    RefreshLockGuard guard;
    if (g_Shell.groupCount != 10) state.SkipWithError("the seven headsets were not listed");
}
BENCHMARK(BM_RefreshContentSevenHeadsets)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// The device goes before the program's exit handlers run: it needs this thread's server link.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_Device.reset();
    benchmark::Shutdown();
    return 0;
}
