// The telephony library tests' device, library loading, clock, event recorder and log reader.
#include "parlink_fixture.h"

#include <ce/wstring.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace parlinktest {

namespace {

namespace fs = std::filesystem;

// The ring period set in SetUp, so that the rings in a test are those it makes with phone_.Ring().
constexpr uint32_t kNever = 0xFFFFFFFF;

// The clock the library sees through the timing hook. It stands still until a test moves it, and
// is atomic because the library's own threads may read it while the test sets it.
std::atomic<DWORD> g_ticks{1000};
std::atomic<WORD> g_hour{12};
std::atomic<WORD> g_minute{0};
std::atomic<WORD> g_second{0};

DWORD FakeTicks() {
    return g_ticks.load();
}

// Only hour, minute and second can be set by a test; the date and the milliseconds are fixed.
void FakeLocalTime(SYSTEMTIME* time) {
    *time = SYSTEMTIME{2024, 5, 3, 17, g_hour.load(), g_minute.load(), g_second.load(), 0};
}

// One lock guards both the events and the action; changed is notified after each added event and
// wakes the Await functions.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Event> events;
    std::function<void(const Event&)> action;
};

// The callback is a plain function without a context argument, so its state has to be reachable
// globally.
Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Event& event) {
    out << "{" << event.code << ", [";
    // Payload bytes are printed as numbers, since a BYTE would come out as a character: event 9
    // with payload 0 prints as {9, [0]}.
    for (size_t i = 0; i < event.payload.size(); ++i)
        out << (i ? " " : "") << int(event.payload[i]);
    return out << "]}";
}

std::ostream& operator<<(std::ostream& out, const LineView& view) {
    return out << "{active '" << view.active << "', held '" << view.held << "', offering '"
               << view.offering << "', state " << view.state << "}";
}

// The callback that StartLine registers. A null payload is recorded as an empty one and is
// accepted only with size 0.
void RecordEvent(DWORD code, BYTE* payload, DWORD size) {
    Event event{code, {}};
    if (payload != nullptr) event.payload.assign(payload, payload + size);
    EXPECT_TRUE(payload != nullptr || size == 0) << "code " << code << " size " << size;
    Recorder& recorder = TheRecorder();
    std::function<void(const Event&)> action;
    {
        // The action is copied under the lock but called without it: an action that itself uses
        // the recorder, for example RecordedEvents, would otherwise deadlock on this mutex.
        std::lock_guard<std::mutex> hold(recorder.lock);
        action = recorder.action;
    }
    // The action runs before the event counts as received, so that a test that awaits the
    // event also sees what the action did.
    if (action) action(event);
    std::lock_guard<std::mutex> hold(recorder.lock);
    recorder.events.push_back(std::move(event));
    recorder.changed.notify_all();
}

// Returns a copy, so the caller can look at it while further events arrive.
std::vector<Event> RecordedEvents() {
    std::lock_guard<std::mutex> hold(TheRecorder().lock);
    return TheRecorder().events;
}

void ClearRecordedEvents() {
    std::lock_guard<std::mutex> hold(TheRecorder().lock);
    TheRecorder().events.clear();
}

// Passing nullptr removes the action. A callback that has already taken its copy may still run the
// old one after this returns.
void DuringEvent(std::function<void(const Event&)> action) {
    std::lock_guard<std::mutex> hold(TheRecorder().lock);
    TheRecorder().action = std::move(action);
}

// Waits until at least count events have been recorded since the last clear, not count further
// ones, so successive waits in a test use a running total. Events that came before the call count
// too; after 10 seconds the result is false.
bool AwaitEvents(size_t count) {
    Recorder& recorder = TheRecorder();
    std::unique_lock<std::mutex> hold(recorder.lock);
    return recorder.changed.wait_for(hold, std::chrono::seconds(10),
                                     [&] { return recorder.events.size() >= count; });
}

// Finds the event anywhere in the record, so one that arrived before the call also satisfies it.
bool AwaitEvent(const Event& wanted) {
    Recorder& recorder = TheRecorder();
    std::unique_lock<std::mutex> hold(recorder.lock);
    return recorder.changed.wait_for(hold, std::chrono::seconds(10), [&] {
        return std::find(recorder.events.begin(), recorder.events.end(), wanted) !=
               recorder.events.end();
    });
}

Event Ev(DWORD code) {
    return Event{code, {}};
}

Event Ev(DWORD code, std::vector<BYTE> payload) {
    return Event{code, std::move(payload)};
}

// The payload is the number's characters and a terminating zero: "+15551234" makes 10 bytes.
Event CallerIdEvent(DWORD code, const std::string& number) {
    Event event{code, std::vector<BYTE>(number.begin(), number.end())};
    event.payload.push_back(0);
    return event;
}

void SetTicks(DWORD ticks) {
    g_ticks.store(ticks);
}

void SetLocalTime(WORD hour, WORD minute, WORD second) {
    g_hour.store(hour);
    g_minute.store(minute);
    g_second.store(second);
}

// Starts from the shipped values and replaces only the two clocks and the sleep during the stop,
// so all other times in the tests are the shipped ones.
ParlinkTiming TestTiming() {
    ParlinkTiming timing = kParlinkShippedTiming;
    timing.tickCount = FakeTicks;
    timing.localTime = FakeLocalTime;
    timing.deinitSleepMs = 2;
    return timing;
}

void ParlinkTest::SetUp() {
    ASSERT_TRUE(device_.ok()) << device_.error();
    // The recorder and the clock outlive a single test, so what the previous test left is reset
    // before the library is loaded.
    ClearRecordedEvents();
    DuringEvent(nullptr);
    SetTicks(1000);
    SetLocalTime(12, 0, 0);
    std::string error;
    ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    ASSERT_EQ(phone_.Set(proto::kPhoneRingPeriod, kNever), 0u);
    LoadLibrary();
}

void ParlinkTest::TearDown() {
    // Removed before the unload, because an action may refer to local variables of the test body,
    // which has already ended.
    DuringEvent(nullptr);
    UnloadLibrary();
}

void ParlinkTest::LoadLibrary() {
    const fs::path target = device_.HostPath("Program Files/Sonvane/ParlinkDll.dll");
    fs::create_directories(target.parent_path());
    // Overwrites, so that loading again within one test works when the copy is already there.
    fs::copy_file(PARLINK_DLL, target, fs::copy_options::overwrite_existing);
    library_ = LoadLibraryW(kLibraryPath);
    ASSERT_NE(library_, nullptr) << "error " << GetLastError();
// The slot's type comes from the function's declaration, so the two cannot drift apart. The empty
// u"" in front turns the stringified name into a UTF-16 literal.
#define PARLINK_BIND_SLOT(name)                                                           \
    lib.name = reinterpret_cast<decltype(&::name)>(GetProcAddressW(library_, u"" #name)); \
    ASSERT_NE(lib.name, nullptr) << #name;
    PARLINK_EXPORT_NAMES(PARLINK_BIND_SLOT)
#undef PARLINK_BIND_SLOT
    SetTiming(TestTiming());
    lib.DebugMode(1);
}

// Does nothing when no library is loaded, so a test may unload it itself and TearDown can still
// call this.
void ParlinkTest::UnloadLibrary() {
    if (library_ == nullptr) return;
    // The callback goes first, so that the stop reports nothing more to the recorder; the line is
    // stopped before the library's code is released.
    lib.SetNetworkEventCallback(nullptr);
    lib.NetworkDeinit();
    ASSERT_TRUE(FreeLibrary(library_));
    library_ = nullptr;
    // The old pointers lead into the released library and must not be called again.
    lib = ParlinkExports{};
    // Each test starts from a library in its load state: the copy must really be gone.
    const std::string host = device_.HostPath("Program Files/Sonvane/ParlinkDll.dll");
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still there. Such a
    // handle adds a count, which dlclose returns.
    void* still = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library stayed loaded";
    if (still != nullptr) dlclose(still);
}

void ParlinkTest::SetTiming(const ParlinkTiming& timing) {
    auto hook =
        reinterpret_cast<ParlinkSetTimingHook>(GetProcAddressW(library_, u"" PARLINK_TIMING_HOOK));
    ASSERT_NE(hook, nullptr);
    hook(&timing);
}

void ParlinkTest::StartLine() {
    // Registered before the line starts, so that no early event is missed.
    lib.SetNetworkEventCallback(RecordEvent);
    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
}

// Waits until the slot mask and the network state both match in one pass. The deadline uses the
// real steady clock, as the tests' own clock does not move by itself.
bool ParlinkTest::AwaitCallState(DWORD slots, DWORD state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CallSlots() != slots || NetworkState() != state) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

ParlinkLineState ParlinkTest::LineState() {
    auto hook = reinterpret_cast<ParlinkGetLineStateHook>(
        GetProcAddressW(library_, u"" PARLINK_STATE_HOOK));
    EXPECT_NE(hook, nullptr);
    // If the hook is not found, these values are returned along with the failed expectation.
    ParlinkLineState state{0xFFFFFFFF, 0, 0, 0};
    if (hook != nullptr) hook(&state);
    return state;
}

// Replaces call handles, which a test cannot know beforehand, by phone numbers. An empty slot
// gives an empty text, and a handle that is not in the phone's list gives "?". The two are read
// one after the other, so a call changing in between can show up mixed; AwaitLineView simply reads
// again.
LineView ParlinkTest::CurrentLineView() {
    const ParlinkLineState state = LineState();
    std::vector<proto::PhoneCallEntry> calls;
    phone_.Calls(calls);
    auto number = [&](DWORD handle) -> std::string {
        if (handle == 0) return "";
        for (const proto::PhoneCallEntry& call : calls) {
            if (call.handle == handle) return ce::ToUtf8(proto::GetText(call.number));
        }
        return "?";
    };
    return LineView{number(state.activeCall), number(state.heldCall), number(state.offeringCall),
                    state.networkState};
}

bool ParlinkTest::AwaitLineView(const LineView& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CurrentLineView() != expected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Compares whole lines without their stamp and reads the log afresh on each pass. The deadline is
// tested after the search, so the log is looked at once at least.
bool ParlinkTest::AwaitLogLine(const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::vector<std::string> lines = LogLines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
}

DWORD ParlinkTest::CallSlots() {
    DWORD mask = 0;
    EXPECT_EQ(lib.NetworkGetCallState(&mask), 0);
    return mask;
}

// A log that does not exist reads as an empty text, as after ClearLog.
std::string ParlinkTest::LogText() const {
    std::ifstream in(device_.HostPath("parlinkdll.txt"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ParlinkTest::LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(LogText());
    for (std::string line; std::getline(in, line);) {
        // Cuts the stamp up to the first "] ", so brackets later in the line stay: "FindTSPLine
        // (0) [Cellular Line]" is kept whole. A line that does not begin with a bracket is taken
        // as it is.
        const size_t stamp = line.find("] ");
        lines.push_back(
            line.rfind("[", 0) == 0 && stamp != std::string::npos ? line.substr(stamp + 2) : line);
    }
    return lines;
}

void ParlinkTest::ClearLog() const {
    // Takes the error without reporting it, since there may be no log yet to remove.
    std::error_code ec;
    fs::remove(device_.HostPath("parlinkdll.txt"), ec);
}

}  // namespace parlinktest
