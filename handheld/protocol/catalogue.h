// Every message between a client thread (or the handheld command) and the device server.
//
// Each message is one SOCK_SEQPACKET frame: a FrameHeader followed by exactly one payload
// struct of fixed layout. Message ids exist only in CE_PROTOCOL_MESSAGES below. Requests are
// answered with a frame carrying the request's sequence number; frames the server starts on its
// own (delivered messages, window notices) carry sequence number 0.
//
// Sections: limits and field types, payload structs, the catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace proto {

// ---- limits and field types ------------------------------------------------------------------
constexpr size_t kMaxFrame = 4096;
constexpr uint32_t kMaxWaitObjects = 64;
// The largest side of a window surface or of the screen, in pixels.
constexpr int32_t kMaxSurfaceSide = 4096;

// Text of at most N UTF-16 units, not terminated; length is checked on decode.
template <size_t N>
struct Text {
    uint32_t length;
    char16_t chars[N];
    static constexpr size_t kCapacity = N;
};

struct WireRect {
    int32_t left, top, right, bottom;
};

using ClassText = Text<256>;
using TitleText = Text<256>;
using PathText = Text<260>;
using ArgsText = Text<1024>;
using NameText = Text<256>;

// ---- payload structs ---------------------------------------------------------------------------
// Client -> server, first frame of every connection. The server takes the process id from the
// socket's credentials, not from here.
struct Hello {
    int32_t threadId;
    uint32_t automation;  // 1: the handheld command or a test driving the device, no program
    PathText program;     // device path of the program
};

struct Empty {
    uint32_t unused;
};

// Generic answer: a value and a platform error number (0 = success).
struct Result {
    int64_t value;
    uint32_t error;
    uint32_t unused;
};

struct CreateWindow {
    ClassText className;
    TitleText title;
    uint32_t style;
    uint32_t exStyle;
    uint32_t parent;  // 0 for a top-level window
    WireRect rect;    // in the parent's client coordinates (the screen for top-level windows)
};

struct WindowRef {
    uint32_t hwnd;
    uint32_t unused;
};

struct SetWindowText {
    uint32_t hwnd;
    TitleText title;
};

struct MoveWindow {
    uint32_t hwnd;
    WireRect rect;
};

// Which window field a SetWindowValue changes.
enum WindowValue : uint32_t { kValueVisible = 0, kValueStyle = 1 };
struct SetWindowValue {
    uint32_t hwnd;
    uint32_t which;  // WindowValue
    int64_t value;
};

// The server's record of one window; exists = 0 when the handle names no window.
struct WindowInfo {
    uint32_t exists;
    uint32_t hwnd;
    uint32_t parent;
    uint32_t style;
    uint32_t visible;
    int32_t pid;
    int32_t tid;
    WireRect rect;        // in the parent's client coordinates
    WireRect screenRect;  // on the screen
    ClassText className;
    TitleText title;
};

struct FindWindow {
    ClassText className;
    TitleText title;
    uint32_t titleGiven;  // 0: any title matches
};

// Index-based listing (windows in z-order, processes): the answer for an index past the end has
// exists = 0.
struct ListAt {
    uint32_t index;
    uint32_t unused;
};

struct RegisterMessage {
    NameText name;
};

struct SendMessage {
    uint32_t hwnd;
    uint32_t msg;
    int64_t wParam;
    int64_t lParam;
};

// Server -> client: run the window procedure and answer with ReplyMessage(token) unless the
// token is 0 (a notice nobody waits for).
struct DeliverSend {
    uint64_t token;
    uint32_t hwnd;
    uint32_t msg;
    int64_t wParam;
    int64_t lParam;
};

struct ReplyMessage {
    uint64_t token;
    int64_t result;
};

// ---- messages whose parameters point at data (client/window/carried_messages.h) -----------
// Sent to a window of another process, the data a message points at travels in the frame and
// the receiver's procedure runs on its own copy. What the pointer carries:
enum Carry : uint32_t {
    kCarryText = 0,        // lParam: text (WM_SETTEXT); data holds it without its terminator
    kCarryTextBuffer = 1,  // lParam: a buffer of wParam characters to fill (WM_GETTEXT); no data
    kCarryCopyData = 2,    // lParam: a COPYDATASTRUCT; lParam carries its dwData, data its bytes
};
// The most bytes that travel with one message either way (a WM_GETTEXT buffer holds at most
// half as many characters).
constexpr uint32_t kMaxCarriedBytes = 4000;

// Client -> server (SendCarried; token unused) and server -> client (DeliverCarried: run the
// procedure on a copy and answer with ReplyCarried(token) unless the token is 0).
struct CarriedSend {
    uint64_t token;
    uint32_t hwnd;
    uint32_t msg;
    int64_t wParam;
    int64_t lParam;  // kCarryCopyData: the dwData; otherwise unused
    uint32_t carry;  // Carry
    uint32_t size;   // bytes of data used
    unsigned char data[kMaxCarriedBytes];
};

// Client -> server (ReplyCarried) and the answer to SendCarried (CarriedAnswer; token unused):
// the procedure's result and, for kCarryTextBuffer, the text it put in the buffer (without its
// terminator).
struct CarriedReply {
    uint64_t token;
    int64_t result;
    uint32_t error;
    uint32_t size;
    unsigned char data[kMaxCarriedBytes];
};

enum PostKind : uint32_t { kPosted = 0, kInput = 1 };
// Server -> client: a posted message or an input message for the thread's queue.
struct DeliverPost {
    uint32_t hwnd;
    uint32_t msg;
    int64_t wParam;
    int64_t lParam;
    uint32_t kind;  // PostKind
    int32_t x;      // screen position of the stylus at the time (GetMessagePos)
    int32_t y;
    uint32_t unused;
};

// Server -> client: several posted or input messages for the thread's queue, in order. The
// server sends this instead of one DeliverPost each when several wait for the same thread, so
// that a burst of posts costs one write and one read per batch rather than per message.
constexpr uint32_t kPostBatchCapacity = 64;
struct PostBatch {
    uint32_t count;  // 1 .. kPostBatchCapacity; the entries past it are zero
    uint32_t unused;
    DeliverPost posts[kPostBatchCapacity];
};

// Client -> server: a message posted to a thread's queue (hwnd 0 when it arrives there).
struct ThreadPost {
    int32_t threadId;
    uint32_t msg;
    int64_t wParam;
    int64_t lParam;
};

// A thread's queue holds at most this many posted messages, as the platform's does.
constexpr size_t kPostQueueLimit = 10000;

// What an answered post (PostMessageAnswered) tells besides success: the queue's state.
enum PostAnswer : int64_t { kPostRefused = 0, kPostQueued = 1, kPostQueuedFilling = 2 };

// Server -> client: the queue of the thread that owns hwnd is filling up; this client's next
// posts to hwnd wait for the server's answer, so that a full queue is reported to the poster.
struct QueueFilling {
    uint32_t hwnd;
    uint32_t unused;
};

// Server -> every client: a window no longer exists.
struct WindowGone {
    uint32_t hwnd;
    uint32_t unused;
};

// Client -> server -> owner: mark (part of) a window of another thread invalid.
struct InvalidateWindow {
    uint32_t hwnd;
    uint32_t hasRect;
    uint32_t erase;
    uint32_t unused;
    WireRect rect;
};

// Focus, foreground and capture changes; hwnd 0 clears (capture) where allowed.
enum InputStateOp : uint32_t {
    kSetFocus = 0,
    kSetForeground = 1,
    kSetCapture = 2,
    kReleaseCapture = 3,
};
struct SetInputState {
    uint32_t op;  // InputStateOp
    uint32_t hwnd;
};

struct InputState {
    uint32_t focus;
    uint32_t foreground;
    uint32_t capture;
    int32_t lastX;
    int32_t lastY;
    uint32_t unused;
};

struct EventCreate {
    NameText name;
    uint32_t manualReset;
    uint32_t initialState;
    uint32_t openOnly;  // OpenEventW: fail unless it exists
    uint32_t unused;
};

// Answer to EventCreate: the server's event id (0 on failure) and whether it existed.
struct EventOpened {
    uint32_t id;
    uint32_t existed;
    uint32_t error;
    uint32_t unused;
};

enum EventOp : uint32_t { kEventSet = 0, kEventReset = 1, kEventPulse = 2, kEventClose = 3 };
struct EventChange {
    uint32_t id;
    uint32_t op;  // EventOp
};

// Waits until one of the events is signalled (answer: its index) or the time runs out
// (answer: WAIT_TIMEOUT). timeoutMs 0xFFFFFFFF waits forever.
struct EventWait {
    uint32_t count;
    uint32_t timeoutMs;
    uint32_t ids[kMaxWaitObjects];
};

// A client's wait (EventWait) given up before it was answered: the server answers it now with
// WAIT_TIMEOUT, unless it has answered it already.
struct WaitRef {
    uint32_t seq;  // the EventWait request's sequence number on the sending connection
    uint32_t unused;
};

// Automation: how many threads wait on the named event right now.
struct EventQuery {
    NameText name;
};

struct Spawn {
    PathText program;  // device path
    ArgsText args;     // command line parameters, split at blanks (quotes group words)
};

struct ProcessEntry {
    uint32_t exists;
    int32_t pid;
    uint32_t startedByDevice;  // 1 when the server started it
    uint32_t unused;
    PathText program;
    ArgsText args;  // the parameters it was started with; empty for a process that connected
};

// A process by its id: OpenProcess (answered by an EventOpened: the handle's id), and the code
// a device program's WinMain returned, reported just before it ends (ReportExitCode, pid
// unused: the sender's).
struct ProcessRef {
    int32_t pid;
    uint32_t exitCode;
};

// Answer to Spawn: the started program's id and, for a program's request, a process handle of
// the requesting process (0 for the automation endpoint), or 0 and the error.
struct Spawned {
    int32_t pid;
    uint32_t handle;
    uint32_t error;
    uint32_t unused;
};

// A process handle of the sending process: TerminateProcess (with the exit code) and
// QueryProcess (answered with STILL_ACTIVE or the code the process ended with).
struct ProcessHandle {
    uint32_t handle;
    uint32_t exitCode;
};

enum InputKind : uint32_t {
    kStylusDown = 0,
    kStylusMove = 1,
    kStylusUp = 2,
    kKeyDown = 3,
    kKeyUp = 4,
    kChar = 5,
};
struct Input {
    uint32_t kind;  // InputKind
    int32_t x;      // screen position for stylus input
    int32_t y;
    uint32_t code;  // virtual key (keys) or UTF-16 unit (kChar)
};

// Client -> server, with the surface's memfd attached: the shared-memory pixels of one top-level
// window of the sending connection (32-bit BGRX, top row first). Replaces an earlier surface.
struct AttachSurface {
    uint32_t hwnd;
    int32_t width;
    int32_t height;
    int32_t stride;  // bytes per row, at least width * 4
};

// Client -> server (a notice, never answered): a rectangle of a top-level window's surface
// changed, in surface coordinates.
struct SurfaceDamage {
    uint32_t hwnd;
    uint32_t unused;
    WireRect rect;
};

// Client -> server (a notice): what the process shows over the screen. kShowWait: value 1
// while the wait cursor is up in the sending process. kFullScreen: value 1 while hwnd (a
// window of the sender) hides the taskbar.
enum DisplayOp : uint32_t { kShowWait = 0, kFullScreen = 1 };
struct DisplayState {
    uint32_t op;  // DisplayOp
    uint32_t hwnd;
    uint32_t value;
    uint32_t unused;
};

// Answer to MapScreen, with the screen image's memfd attached (see screen_image_layout.h).
struct ScreenMapped {
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t unused;
    uint64_t size;  // bytes of the whole memfd
};

// ---- stopping the device (server/device_stop.h) -------------------------------------------------
// Automation only: every program of the device is asked to close (WM_CLOSE to its top-level
// windows, then WM_QUIT to its threads); those still running graceMs later are killed. Answered
// by a StopReport once every program has ended; the server ends after it. A grace above
// kMaxStopGraceMs is refused with ERROR_INVALID_PARAMETER.
constexpr uint32_t kMaxStopGraceMs = 60000;
struct StopDevice {
    uint32_t graceMs;
    uint32_t unused;
};
// The processes a stop ended: the counts are exact, the lists hold the first
// kMaxReportedProcesses of each.
constexpr uint32_t kMaxReportedProcesses = 64;
struct StopReport {
    uint32_t closedCount;  // ended when asked to close
    uint32_t killedCount;  // still running when the grace was over, and killed
    int32_t closed[kMaxReportedProcesses];
    int32_t killed[kMaxReportedProcesses];
};
// ---- the Bluetooth stack's radio -------------------------------------------------------------
// BthGetMode is an Empty request answered by a Result whose value is the mode. BthSetMode asks
// for a mode; the server checks it (an unknown mode is answered with ERROR_INVALID_PARAMETER, the
// caller is not dropped) and answers a Result whose value is 1 when the mode changed.
struct BthMode {
    uint32_t mode;  // BTH_POWER_OFF, BTH_CONNECTABLE or BTH_DISCOVERABLE
    uint32_t unused;
};

// ---- the fault plan (server/fault_plan.h) ------------------------------------------------------
// Areas ("bt", "phone", ...) and their operations ("radio", ...) are named by short ASCII words.
using FaultName = Text<32>;

// Automation only: with an error, the next `count` calls of (area, operation) fail with it
// (count 0: every call until cleared); with error 0, clears that operation's fault, or every
// fault of the area when operation is empty, or the whole plan when area is empty too. Answered
// by a Result (ERROR_INVALID_PARAMETER for an error without an area and operation).
struct SetFault {
    FaultName area;
    FaultName operation;
    uint32_t error;
    uint32_t count;
};

// Code inside a program (a platform function of libce) about to do (area, operation): answered
// by a Result whose value is the error the call must fail with, or 0; takes one call of a
// counted fault.
struct TakeFault {
    FaultName area;
    FaultName operation;
};

// A soft-key bar and the window it belongs to. The server shows the bar of the foreground
// window (server/menu_bars.h); wanted = 0 for a bar made hidden.
struct MenuBarOwner {
    uint32_t bar;
    uint32_t owner;
    uint32_t wanted;
    uint32_t unused;
};

}  // namespace proto

// The phone's, the Bluetooth stack's and the audio's payloads and rows (they use the field types
// above).
#include "protocol/phone_messages.h"
#include "protocol/stack_messages.h"

namespace proto {

// ---- the catalogue ---------------------------------------------------------------------------
// X(name, payload struct, way, answer, sender), one row a message, as a .ipc line says it:
//   way     ToServer (a request or notice of a client), ToClient (an answer or a notice of the
//           server), Both (travels to the server, which hands it on to another client).
//   answer  the message that answers it (Result, WindowInfo, ...), or None for a notice that
//           nobody answers. Any request may instead be refused with a Result carrying an error.
//   sender  Anyone, or Automation: only the automation endpoint (the handheld command, a test's
//           automation client) may send it; a program that does is refused ERROR_ACCESS_DENIED.
// The server's dispatch is built from these rows (server/request_dispatch.cpp): a ToServer row
// without its handler On<name> does not compile. The order fixes the message ids; append new
// messages at the end.
#define CE_PROTOCOL_MESSAGES(X)                                   \
    X(Hello, Hello, ToServer, Result, Anyone)                     \
    X(Result, Result, ToClient, None, Anyone)                     \
    X(CreateWindow, CreateWindow, ToServer, Result, Anyone)       \
    X(DestroyWindow, WindowRef, ToServer, Result, Anyone)         \
    X(SetWindowText, SetWindowText, ToServer, Result, Anyone)     \
    X(MoveWindow, MoveWindow, ToServer, Result, Anyone)           \
    X(SetWindowValue, SetWindowValue, ToServer, Result, Anyone)   \
    X(QueryWindow, WindowRef, ToServer, WindowInfo, Anyone)       \
    X(WindowInfo, WindowInfo, ToClient, None, Anyone)             \
    X(FindWindow, FindWindow, ToServer, Result, Anyone)           \
    X(ListWindow, ListAt, ToServer, WindowInfo, Anyone)           \
    X(RegisterMessage, RegisterMessage, ToServer, Result, Anyone) \
    X(SendMessage, SendMessage, ToServer, Result, Anyone)         \
    X(PostMessage, SendMessage, ToServer, None, Anyone)           \
    X(DeliverSend, DeliverSend, ToClient, None, Anyone)           \
    X(ReplyMessage, ReplyMessage, ToServer, None, Anyone)         \
    X(DeliverPost, DeliverPost, ToClient, None, Anyone)           \
    X(WindowGone, WindowGone, ToClient, None, Anyone)             \
    X(InvalidateWindow, InvalidateWindow, Both, None, Anyone)     \
    X(SetInputState, SetInputState, ToServer, Result, Anyone)     \
    X(GetInputState, Empty, ToServer, InputState, Anyone)         \
    X(InputState, InputState, ToClient, None, Anyone)             \
    X(EventCreate, EventCreate, ToServer, EventOpened, Anyone)    \
    X(EventOpened, EventOpened, ToClient, None, Anyone)           \
    X(EventChange, EventChange, ToServer, Result, Anyone)         \
    X(EventWait, EventWait, ToServer, Result, Anyone)             \
    X(EventQuery, EventQuery, ToServer, Result, Automation)       \
    X(Spawn, Spawn, ToServer, Spawned, Anyone)                    \
    X(ListProcess, ListAt, ToServer, ProcessEntry, Anyone)        \
    X(ProcessEntry, ProcessEntry, ToClient, None, Anyone)         \
    X(TerminateProcess, ProcessHandle, ToServer, Result, Anyone)  \
    X(QueryProcess, ProcessHandle, ToServer, Result, Anyone)      \
    X(Input, Input, ToServer, Result, Automation)                 \
    X(StopDevice, StopDevice, ToServer, StopReport, Automation)   \
    X(AttachSurface, AttachSurface, ToServer, None, Anyone)       \
    X(SurfaceDamage, SurfaceDamage, ToServer, None, Anyone)       \
    X(DisplayState, DisplayState, ToServer, None, Anyone)         \
    X(MapScreen, Empty, ToServer, ScreenMapped, Automation)       \
    X(ScreenMapped, ScreenMapped, ToClient, None, Anyone)         \
    X(BthGetMode, Empty, ToServer, Result, Anyone)                \
    X(BthSetMode, BthMode, ToServer, Result, Anyone)              \
    X(SetFault, SetFault, ToServer, Result, Automation)           \
    X(MenuBarOwner, MenuBarOwner, ToServer, Result, Anyone)       \
    X(TakeFault, TakeFault, ToServer, Result, Anyone)             \
    X(WithdrawWait, WaitRef, ToServer, None, Anyone)              \
    X(Spawned, Spawned, ToClient, None, Anyone)                   \
    X(OpenProcess, ProcessRef, ToServer, EventOpened, Anyone)     \
    X(ReportExitCode, ProcessRef, ToServer, Result, Anyone)       \
    CE_PHONE_MESSAGES(X)                                          \
    X(StopReport, StopReport, ToClient, None, Anyone)             \
    CE_STACK_MESSAGES(X)                                          \
    X(SendCarried, CarriedSend, ToServer, CarriedAnswer, Anyone)  \
    X(DeliverCarried, CarriedSend, ToClient, None, Anyone)        \
    X(ReplyCarried, CarriedReply, ToServer, None, Anyone)         \
    X(CarriedAnswer, CarriedReply, ToClient, None, Anyone)        \
    X(PostToThread, ThreadPost, ToServer, Result, Anyone)         \
    X(PostMessageAnswered, SendMessage, ToServer, Result, Anyone) \
    X(QueueFilling, QueueFilling, ToClient, None, Anyone)         \
    X(DeliverPosts, PostBatch, ToClient, None, Anyone)

enum class MessageId : uint32_t {
#define CE_PROTOCOL_ID(name, payload, way, answer, sender) name,
    CE_PROTOCOL_MESSAGES(CE_PROTOCOL_ID)
#undef CE_PROTOCOL_ID
        Count
};

// The payload struct of each message id, for the codec's templates.
template <MessageId id>
struct PayloadOf;
#define CE_PROTOCOL_PAYLOAD(name, payload, way, answer, sender) \
    template <>                                                 \
    struct PayloadOf<MessageId::name> {                         \
        using Type = payload;                                   \
    };
CE_PROTOCOL_MESSAGES(CE_PROTOCOL_PAYLOAD)
#undef CE_PROTOCOL_PAYLOAD

// ---- what the rows say, for the codec, the server's dispatch and the clients -----------------
// Which way a message travels (the `way` column).
enum class Way : uint8_t { ToServer, ToClient, Both };
// Who may send a message to the server (the `sender` column).
enum class Sender : uint8_t { Anyone, Automation };
// The `answer` column: a message id, or None (a notice) stored as MessageId::Count.
namespace answers {
#define CE_PROTOCOL_ANSWER(name, payload, way, answer, sender) \
    constexpr MessageId name = MessageId::name;
CE_PROTOCOL_MESSAGES(CE_PROTOCOL_ANSWER)
#undef CE_PROTOCOL_ANSWER
constexpr MessageId None = MessageId::Count;
}  // namespace answers

struct Row {
    Way way;
    MessageId answer;
    Sender sender;
};
constexpr Row kRows[] = {
#define CE_PROTOCOL_ROW(name, payload, way, answer, sender) \
    {Way::way, answers::answer, Sender::sender},
    CE_PROTOCOL_MESSAGES(CE_PROTOCOL_ROW)
#undef CE_PROTOCOL_ROW
};
static_assert(sizeof kRows / sizeof kRows[0] == static_cast<size_t>(MessageId::Count));

constexpr const Row& RowOf(MessageId id) {
    return kRows[static_cast<uint32_t>(id)];
}
constexpr bool TravelsToServer(MessageId id) {
    return RowOf(id).way != Way::ToClient;
}
constexpr bool TravelsToClient(MessageId id) {
    return RowOf(id).way != Way::ToServer;
}
constexpr bool AutomationOnly(MessageId id) {
    return RowOf(id).sender == Sender::Automation;
}
// The message that answers request Id (answers::None for a notice).
template <MessageId Id>
constexpr MessageId kAnswerOf = RowOf(Id).answer;
template <MessageId Id>
constexpr bool kIsRequest = TravelsToServer(Id) && kAnswerOf<Id> != answers::None;
template <MessageId Id>
constexpr bool kIsNotice = TravelsToServer(Id) && kAnswerOf<Id> == answers::None;
// The payload of request Id's answer; NoAnswer for a notice.
struct NoAnswer {};
template <MessageId AnswerId>
struct AnswerPayload {
    using Type = typename PayloadOf<AnswerId>::Type;
};
template <>
struct AnswerPayload<answers::None> {
    using Type = NoAnswer;
};
template <MessageId Id>
using AnswerOf = typename AnswerPayload<kAnswerOf<Id>>::Type;

// Messages that travel with exactly one file descriptor (SCM_RIGHTS); every other message
// travels with none.
constexpr bool CarriesFd(MessageId id) {
    return id == MessageId::AttachSurface || id == MessageId::ScreenMapped ||
           id == MessageId::LineDataPort || id == MessageId::PlaySound;
}

struct FrameHeader {
    uint32_t id;   // MessageId
    uint32_t seq;  // request number; answers repeat it, server notices use 0
};

#define CE_PROTOCOL_CHECK(name, payload, way, answer, sender)                      \
    static_assert(std::is_trivially_copyable_v<payload>, #payload " must be POD"); \
    static_assert(sizeof(FrameHeader) + sizeof(payload) <= kMaxFrame, #payload " too large");
CE_PROTOCOL_MESSAGES(CE_PROTOCOL_CHECK)
#undef CE_PROTOCOL_CHECK

}  // namespace proto
