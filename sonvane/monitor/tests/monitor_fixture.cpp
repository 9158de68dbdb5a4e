// The monitor's test bench: device, strings, stand-in grid window, registry and log helpers.
#include "monitor_fixture.h"

#include "debug_log.h"
#include "messages.h"
#include "monitor_sleep.h"
#include "paired_devices.h"
#include "registry_values.h"
#include "stack_device.h"
#include "support/device_files.h"

#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

// Sets up the surroundings a monitor test needs and hands back what the monitor did in them. SetUp
// writes the install path and strings before it resets the monitor's state and installs the sleep
// recorder; TearDown takes the hooks out again. Sleeps, grid notices, library calls and log
// messages pile up until a Take function returns them, so an assertion sees just what came since
// the previous take. The log is read from the device's files, which lets the same helpers serve a
// monitor running in the test process and one started as a separate process.
extern char** environ;

namespace monitortest {

// SetUp and TearDown leave this count as the last test set it, so a test that installs FakeTicks
// stores its own starting value first.
std::atomic<DWORD> g_FakeTickCount{0};
DWORD FakeTicks() {
    return g_FakeTickCount.load();
}

namespace {

std::mutex g_SleepLock;
std::vector<DWORD> g_Sleeps;

// Opens the key if it already exists, so writing the same device twice replaces its values instead
// of failing. The caller owns the handle and must close it. A failure marks the test as failed but
// does not stop it.
HKEY CreateKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
}

void SetText(HKEY key, const WCHAR* name, const std::u16string& text) {
    // The registry counts bytes and expects the terminator to be included: "Stereo" has 6
    // characters, so (6 + 1) * 2 = 14 bytes are written.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

void SetNumber(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

}  // namespace

std::vector<DWORD> TakeSleeps() {
    std::lock_guard guard(g_SleepLock);
    // Moves the recorded waits out and leaves an empty list in one step under the lock, so a wait
    // recorded meanwhile on another thread lands in this take or the next, not in neither.
    return std::exchange(g_Sleeps, {});
}

void RecordSleep(DWORD milliseconds) {
    std::lock_guard guard(g_SleepLock);
    g_Sleeps.push_back(milliseconds);
}

// ---- stand-in grid ------------------------------------------------------------------------------

StandInGrid::StandInGrid(const WCHAR* windowClass) : class_(windowClass) {
    std::atomic<bool> ready{false};
    // Messages go to the thread that created the window, so registration, creation and the message
    // loop must stay together on this thread.
    thread_ = std::thread([this, &ready] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = class_;
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowExW(0, class_, MAIN_WND_TITLE, 0, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        // Messages sent during CreateWindowExW arrive before this pointer is set; Proc therefore
        // has to cope with a null self.
        SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = hwnd;
        ready = true;
        ready.notify_all();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        // The loop ends only after the window is gone, as a class cannot be unregistered while a
        // window of it exists. Removing it lets the next StandInGrid register the same name with
        // its own Proc.
        UnregisterClassW(class_, nullptr);
    });
    // Holds the constructor until window_ is stored, so a test can use window() at once.
    ready.wait(false);
}

StandInGrid::~StandInGrid() {
    // A window can be destroyed only by its own thread, so the close is posted: default handling
    // destroys the window, WM_DESTROY posts the quit message, GetMessageW returns 0 and the join
    // can finish.
    PostMessageW(window_.load(), WM_CLOSE, 0, 0);
    thread_.join();
}

std::vector<WPARAM> StandInGrid::TakeNotices() {
    std::lock_guard guard(lock_);
    return std::exchange(notices_, {});
}

LRESULT CALLBACK StandInGrid::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<StandInGrid*>(GetWindowLongW(hwnd, GWL_USERDATA));
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (msg == CE_WNDEXTERNAL && self != nullptr) {
        // Notices are added on the window's thread and taken on the test's thread.
        std::lock_guard guard(self->lock_);
        self->notices_.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- fixture ------------------------------------------------------------------------------------

void MonitorTest::SetUp() {
    ASSERT_TRUE(device_.ok()) << device_.error();
    ce::SetModulePath(MONITOR_PROGRAM);
    // The array's size includes the terminator: 22 characters and the null make 46 bytes.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ,
                              INSTALL_FOLDER, sizeof(INSTALL_FOLDER)));
    sonvanetest::WriteKeyNamedStrings(device_, INSTALL_FOLDER);

    ResetMonitorState();
    CloseStackDevice();
    InitMonitorStatics();
    SetDebugLogFile(DEBUG_LOG_FILE_MONITOR);
    SetDebugSwitch(1);
    ResetDebugLogBaseline();
    logConsumed_ = 0;
    // The list is global and outlives each fixture object, so waits left by an earlier test are
    // thrown away here.
    TakeSleeps();
    SetMonitorSleep(RecordSleep);
}

void MonitorTest::TearDown() {
    SetDebugSwitch(0);
    SetMonitorSleep(nullptr);
    // Tests install the tick source themselves; clearing it here keeps a fake clock from reaching
    // the next test.
    ce::SetTickSource(nullptr);
}

// Writes the registry directly, without going through the stack as AddHeadset does. Service keys
// go below the device's "Services" key. Nothing is deleted, so pairing an address again with fewer
// services leaves the earlier service keys in place.
void PairDevice(const std::u16string& address, const std::u16string& name, DWORD classOfDevice,
                const std::vector<PairedService>& services) {
    const std::u16string path = std::u16string(PAIRED_DEVICES_KEY) + address;
    HKEY device = CreateKey(HKEY_LOCAL_MACHINE, path);
    SetText(device, u"name", name);
    SetNumber(device, u"class", classOfDevice);
    RegCloseKey(device);
    for (const PairedService& service : services) {
        HKEY key = CreateKey(HKEY_LOCAL_MACHINE, path + u"\\Services\\" + service.id);
        SetText(key, u"name", service.name);
        SetNumber(key, u"enabled", service.enabled);
        RegCloseKey(key);
    }
}

// The bytes are written exactly as given, with no terminator added, so a test can also store
// values of an unexpected type or length.
void WriteDeviceValue(const std::u16string& keyBelowDevices, const WCHAR* name, DWORD type,
                      const void* data, DWORD size) {
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, std::u16string(PAIRED_DEVICES_KEY) + keyBelowDevices);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void MonitorTest::LayTelephonyLibrary(const char* builtLibrary) const {
    const std::filesystem::path target = Host(std::u16string(INSTALL_FOLDER) + u"\\ParlinkDll.dll");
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(builtLibrary, target,
                               std::filesystem::copy_options::overwrite_existing);
}

namespace {

// Looks the library up without loading it, so the result is null until something in this process
// has loaded it. The cast is unchecked: Function must match the export's real signature.
template <typename Function>
Function StandInExport(const WCHAR* name) {
    HMODULE library = GetModuleHandleW(u"ParlinkDll.dll");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<Function>(GetProcAddressW(library, name));
}

}  // namespace

std::vector<std::string> MonitorTest::TakeLibraryCalls() {
    auto take = StandInExport<void (*)(std::string*)>(u"FakeParlink_TakeCalls");
    std::vector<std::string> calls;
    if (take == nullptr) return calls;
    std::string text;
    take(&text);
    std::istringstream in(text);
    // One text holds one call per line; "a\nb\n" gives two entries, since getline yields no empty
    // entry for the final line break.
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

void MonitorTest::SetLibraryInitResult(int result) {
    auto set = StandInExport<void (*)(int)>(u"FakeParlink_SetInitResult");
    // A failed assertion returns from this helper only; the calling test carries on.
    ASSERT_NE(set, nullptr);
    set(result);
}

bool MonitorTest::RaiseLibraryEvent(DWORD code, const std::vector<BYTE>& payload) {
    auto raise = StandInExport<bool (*)(DWORD, const BYTE*, DWORD)>(u"FakeParlink_Raise");
    return raise != nullptr && raise(code, payload.empty() ? nullptr : payload.data(),
                                     static_cast<DWORD>(payload.size()));
}

// ---- the stack, sounds and programs of the device ----------------------------------------------

handheld::AutomationClient& MonitorTest::Automation() {
    if (!automation_.connected()) {
        std::string error;
        EXPECT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    return automation_;
}

void MonitorTest::AddHeadset(uint64_t address, const std::u16string& name,
                             const std::vector<std::u16string>& services, bool inRange) {
    ce::BluetoothDeviceEntry entry;
    entry.address = address;
    entry.name = name;
    entry.services = services;
    entry.inRange = inRange;
    entry.paired = true;
    ASSERT_EQ(handheld::AddStackDevice(Automation(), entry), 0u);
}

handheld::StackStatus MonitorTest::Stack() {
    handheld::StackStatus status;
    EXPECT_TRUE(handheld::QueryStackStatus(Automation(), status));
    return status;
}

std::vector<uint64_t> MonitorTest::SoundSizesPlayed() {
    std::vector<handheld::SoundSummary> sounds;
    uint64_t dropped = 0;
    EXPECT_TRUE(handheld::ListSounds(Automation(), sounds, dropped));
    std::vector<uint64_t> sizes;
    for (const handheld::SoundSummary& sound : sounds) sizes.push_back(sound.size);
    return sizes;
}

int MonitorTest::StartDeviceProgram(const char* builtProgram, const std::u16string& devicePath) {
    std::vector<std::string> variables = {"HANDHELD_ROOT=" + ce::DeviceRoot(),
                                          "HANDHELD_PROGRAM=" + ce::ToUtf8(devicePath)};
    // Inherited values of the two device variables are left out so that they cannot compete with
    // the ones set above. Everything else passes through, which is how a variable set with setenv
    // before the start reaches the program.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("HANDHELD_ROOT=") && !text.starts_with("HANDHELD_PROGRAM="))
            variables.push_back(text);
    }
    std::vector<char*> environment;
    // The pointers are taken only once the list is complete, because a growing vector may move its
    // strings and leave earlier pointers dangling.
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(builtProgram), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, builtProgram, nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    return pid;
}

int MonitorTest::WaitForExit(int pid) {
    int status = 0;
    // 2000 attempts with 5 ms between them make the limit of about ten seconds.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // WNOHANG makes waitpid return 0 while the process still runs. A process ended by a signal
        // also gives -1, the same answer as a timeout.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    // Collects the killed process so that it does not stay behind as a zombie.
    waitpid(pid, &status, 0);
    return -1;
}

std::filesystem::path MonitorTest::Host(const std::u16string& devicePath) const {
    return sonvanetest::HostPathOf(device_, devicePath);
}

std::string MonitorTest::ReadHostFile(const std::u16string& devicePath) const {
    return sonvanetest::ReadDeviceFile(device_, devicePath);
}

void MonitorTest::WriteHostFile(const std::u16string& devicePath, const std::string& bytes) const {
    sonvanetest::WriteDeviceFile(device_, devicePath, bytes);
}

std::string MonitorTest::ShellFileBytes() const {
    return ReadHostFile(std::u16string(INSTALL_FOLDER) + u"\\shell.dat");
}

void MonitorTest::WriteSettings(const SettingsRecord& record) const {
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\config.dat",
                  std::string(reinterpret_cast<const char*>(&record), sizeof(record)));
}

std::vector<std::string> MonitorTest::TakeLog() {
    const std::string text = ReadHostFile(DEBUG_LOG_FILE_MONITOR);
    // Only the part past the previous take is parsed: with 120 bytes consumed and 200 in the file,
    // the last 80 are new. A file that has not grown, or has become shorter, gives no messages.
    const std::string fresh = text.size() > logConsumed_ ? text.substr(logConsumed_) : "";
    logConsumed_ = text.size();
    // Each message starts a line with "[hh:mm:ss_a.aaaMB_b.bbbMB] "; a line without that prefix
    // continues the message before it.
    std::vector<std::string> messages;
    std::istringstream in(fresh);
    for (std::string line; std::getline(in, line);) {
        const size_t end = line.find("MB] ");
        if (!line.empty() && line[0] == '[' && end != std::string::npos) {
            // For "[10:15:02_1.500MB_2.250MB] acr.wav 1" the first "MB" is followed by "_" and
            // does not match; the second is found at 23, so the message starts at 27.
            messages.push_back(line.substr(end + 4));
        } else if (!messages.empty()) {
            // Puts back the line break that getline removed. A continuation line with no message
            // before it in this take is dropped.
            messages.back() += "\n" + line;
        }
    }
    return messages;
}

std::string DocumentBytes(const ShellDocument& document) {
    return std::string(reinterpret_cast<const char*>(&document), sizeof(document));
}

// Returns an empty string for equal documents and stops after eight differing bytes, which keeps a
// failure message readable.
std::string DescribeDifference(const ShellDocument& expected, const ShellDocument& actual) {
    std::ostringstream out;
    const std::string a = DocumentBytes(expected);
    const std::string b = DocumentBytes(actual);
    int shown = 0;
    for (size_t i = 0; i < a.size() && shown < 8; ++i) {
        if (a[i] == b[i]) continue;
        // The first 4 bytes precede the groups and are reported as group 0 with their own index.
        // Byte 4 is offset 0 of group 0, and byte 4 + SHELL_GROUP_SIZE is offset 0 of group 1.
        const size_t group = i < 4 ? 0 : (i - 4) / SHELL_GROUP_SIZE;
        const size_t inGroup = i < 4 ? i : (i - 4) % SHELL_GROUP_SIZE;
        out << "byte " << i << " (group " << group << ", offset " << inGroup;
        // A group's items begin at offset 56, so offset 56 + SHELL_ITEM_SIZE is item 1, offset 0.
        // Bytes before or after the items get no item note.
        if (inGroup >= 56 && inGroup < 56 + SHELL_MAX_ITEMS * SHELL_ITEM_SIZE) {
            out << " = item " << (inGroup - 56) / SHELL_ITEM_SIZE << " offset "
                << (inGroup - 56) % SHELL_ITEM_SIZE;
        }
        // Going through unsigned char prints a byte of 0xFF as 255 rather than -1 where char is
        // signed.
        out << "): expected " << static_cast<int>(static_cast<unsigned char>(a[i])) << ", got "
            << static_cast<int>(static_cast<unsigned char>(b[i])) << "\n";
        ++shown;
    }
    return out.str();
}

}  // namespace monitortest
