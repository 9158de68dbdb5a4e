// The shared support code on a temporary device: a registry DWORD read, a string lookup in a
// 300-entry strings file, loading and crash-safe saving of the settings record.
// Goals (medians, RelWithDebInfo): RegReadValue 15 us, Lookup 20 us, LoadConfig 30 us,
// SaveConfig 1 ms.
#include "registry_values.h"
#include "settings_record.h"
#include "string_table.h"

#include <ce/handheld.h>
#include <ce/registry.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times the support library on a device tree that main builds before any benchmark runs and
// deletes after the last one. CreateDevice writes device.ini and the strings file; the registry
// value and config.dat are written by the benchmarks that read them, ahead of their timed loops.
// No benchmark needs another to have run first, so any one can be selected alone.
constexpr char16_t kConfigPath[] = u"\\Program Files\\Sonvane\\config.dat";

std::filesystem::path g_root;

void CreateDevice() {
    // The process id keeps two runs at the same time apart; the removal below clears what an
    // earlier run with the same id may have left.
    g_root = std::filesystem::temp_directory_path() /
             ("sonvane_bench_shared_" + std::to_string(getpid()));
    std::filesystem::remove_all(g_root);
    std::filesystem::path install = g_root / "fs" / "Program Files" / "Sonvane";
    // Also creates g_root and the other parents, which must exist before device.ini can be opened.
    std::filesystem::create_directories(install / "strings");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the profile is reloaded.
    std::ofstream(g_root / "device.ini") << "[system]\nlanguage=0x0409\n";
    ce::SetDeviceRoot(g_root.string());
    ce::ReloadProfile();

    // The text starts with a byte order mark and is later written in the host's byte order, so a
    // reader can tell which order was used.
    std::u16string text = u"\xFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<strings>\r\n";
    for (int i = 1; i <= 300; ++i) {
        std::u16string number;
        for (char c : std::to_string(i)) number += static_cast<char16_t>(c);
        text += u"  <i n=\"S" + number + u"\">The text of entry number " + number +
                u", long enough to look like a real message.</i>\r\n";
    }
    text += u"</strings>\r\n";
    std::ofstream out(install / "strings" / "strings.en.xml", std::ios::binary);
    // write counts bytes, not characters, hence the factor of sizeof(char16_t). Binary mode keeps
    // the \r\n pairs and the two-byte units unchanged.
    out.write(reinterpret_cast<const char*>(text.data()),
              static_cast<std::streamsize>(text.size() * sizeof(char16_t)));
}

void BM_RegReadValueDword(benchmark::State& state) {
    DWORD one = 1;
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"EnableDebug", REG_DWORD, &one, 4);
    for (auto _ : state) {
        DWORD value = 0;
        bool read = RegReadValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"EnableDebug",
                                 REG_DWORD, &value, sizeof(value));
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_RegReadValueDword)->Repetitions(5)->ReportAggregatesOnly(true);

// The last entry of the file: the whole text is searched.
void BM_StringsLookup300(benchmark::State& state) {
    CStrings strings;
    strings.Load(u"\\Program Files\\Sonvane\\");
    // No return is needed: a state skipped before its loop runs zero iterations.
    if (!strings.HasText()) state.SkipWithError("strings file not read");
    for (auto _ : state) benchmark::DoNotOptimize(strings.Lookup(u"S300", 255));
}
BENCHMARK(BM_StringsLookup300)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadConfig(benchmark::State& state) {
    SettingsRecord record;
    ResetToDefaults(&record);
    // Puts a valid file in place first, so the loop does not depend on BM_SaveConfig having run.
    SaveConfig(&record, kConfigPath);
    for (auto _ : state) {
        int loaded = LoadConfig(&record, kConfigPath);
        if (loaded != 1) state.SkipWithError("config.dat not loaded");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadConfig)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveConfig(benchmark::State& state) {
    SettingsRecord record;
    ResetToDefaults(&record);
    for (auto _ : state) {
        // Flips the lowest bit, so each save gets a record that differs from the one before.
        record.Switch[Autoanswer] ^= 1;
        int saved = SaveConfig(&record, kConfigPath);
        if (saved != 1) state.SkipWithError("config.dat not saved");
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_SaveConfig)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Runs before the benchmarks because none of them sets the device root itself.
    CreateDevice();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
