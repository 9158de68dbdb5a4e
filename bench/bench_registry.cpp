// The registry on a temporary device: what a typed read costs (open the key, read a REG_DWORD,
// close), a read through a key kept open, and a single-value write.
// Goal (median, RelWithDebInfo): open + read + close at most 15 us.
#include <ce/handheld.h>
#include <ce/registry.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Times registry calls against a device root in a temporary directory that the benchmarks share.
// Each benchmark calls MakeDevice first; the call that finds g_root empty builds the directory,
// the key under test and its surroundings, and later calls return at once. Only the loop over
// state is timed, so setup stays out of the figures. main removes the directory at the end if one
// was made.
std::string g_root;

// Google Benchmark may call a benchmark function several times while it picks an iteration count,
// so the g_root check keeps the setup to one per process.
void MakeDevice() {
    if (!g_root.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-reg-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_root = pattern;
    ce::SetDeviceRoot(g_root);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Kavrel\\Sonvane", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::abort();
    }
    DWORD one = 1;
    RegSetValueExW(key, u"EnableDebug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    // Other keys and values around it, as on a device in use.
    for (int i = 0; i < 200; ++i) {
        std::string name = "Value" + std::to_string(i);
        // Widens char by char, which is right only because the names are plain ASCII: i = 17 gives
        // Value17 and the key Software\Other\Value17.
        std::u16string wide(name.begin(), name.end());
        RegSetValueExW(key, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
        HKEY sub = nullptr;
        std::u16string path = u"Software\\Other\\" + wide;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &sub, nullptr);
        RegCloseKey(sub);
    }
    RegCloseKey(key);
}

void BM_OpenReadDwordClose(benchmark::State& state) {
    MakeDevice();
    for (auto _ : state) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Kavrel\\Sonvane", 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("open failed");
            break;
        }
        BYTE scratch[520];
        // size goes in as the buffer's capacity and comes back as the length read, so it is set
        // afresh in each pass.
        DWORD type = 0, size = sizeof scratch;
        LONG error = RegQueryValueExW(key, u"EnableDebug", nullptr, &type, scratch, &size);
        // Closed before the result is checked, so a failed read does not leave the key open.
        RegCloseKey(key);
        if (error != ERROR_SUCCESS || type != REG_DWORD) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(scratch);
    }
}
BENCHMARK(BM_OpenReadDwordClose)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadDwordFromOpenKey(benchmark::State& state) {
    MakeDevice();
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kavrel\\Sonvane", 0, KEY_READ, &key);
    for (auto _ : state) {
        DWORD value = 0, size = 4;
        RegQueryValueExW(key, u"EnableDebug", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size);
        benchmark::DoNotOptimize(value);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_ReadDwordFromOpenKey);

void BM_WriteDword(benchmark::State& state) {
    MakeDevice();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kavrel\\Sonvane", 0, nullptr, 0, 0, nullptr,
                    &key, nullptr);
    DWORD value = 0;
    for (auto _ : state) {
        // Changes the data for each write, so no write repeats the value stored just before it.
        ++value;
        RegSetValueExW(key, u"Animations", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_WriteDword);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing after the results are printed.
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
    return 0;
}
