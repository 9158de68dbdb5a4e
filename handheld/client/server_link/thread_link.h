// The calling thread's connection to the device server and its message queue.
//
// The connection is opened on first use, announced with the process id, thread id and program,
// and closed when the thread ends. A request waits for its answer; meanwhile messages sent to
// this thread's windows are handled at once (so threads that send to each other never
// deadlock), posted and input messages are queued, and answers to outer requests are kept.
#pragma once

#include "protocol/codec.h"
#include "protocol/transport.h"

#include <ce/window.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_set>

namespace ce::window {

// Queued messages and loop state of one thread; exists without a server connection.
struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    POINT lastPos{};  // stylus position of the last retrieved message (GetMessagePos)
};
ThreadQueue& Queue();

class ThreadLink {
  public:
    // The thread's connection, opened if needed; nullptr (with the last error set) when the
    // device server cannot be reached.
    static ThreadLink* Get();
    // Closes the calling thread's connection.
    static void Drop();

    // Sends a request and waits for its answer, of the type its catalogue row names. False when
    // the server is gone or refused the request.
    template <proto::MessageId Id>
    requires proto::kIsRequest<Id>
    bool Request(const typename proto::PayloadOf<Id>::Type& payload, proto::AnswerOf<Id>& answer) {
        uint32_t seq = NextSeq();
        proto::Frame frame;
        return SendPacket(proto::Pack<Id>(seq, payload)) && AwaitAnswer(seq, frame) &&
               proto::ReadAnswer<Id>(frame, answer);
    }
    // A request with a descriptor of this process attached (which stays open here).
    template <proto::MessageId Id>
    requires(proto::kIsRequest<Id>&& proto::CarriesFd(Id)) bool RequestWithFd(
        const typename proto::PayloadOf<Id>::Type& payload, int attached,
        proto::AnswerOf<Id>& answer) {
        uint32_t seq = NextSeq();
        proto::Frame frame;
        return SendPacketWithFd(proto::Pack<Id>(seq, payload), attached) &&
               AwaitAnswer(seq, frame) && proto::ReadAnswer<Id>(frame, answer);
    }
    // A request answered by a Result: its value, or fallback when the server is gone.
    template <proto::MessageId Id>
    requires(proto::kAnswerOf<Id> == proto::MessageId::Result) int64_t
        RequestValue(const typename proto::PayloadOf<Id>::Type& payload, int64_t fallback,
                     uint32_t* error = nullptr) {
        proto::Result result{};
        if (!Request<Id>(payload, result)) {
            if (error) *error = ERROR_BROKEN_PIPE;
            return fallback;
        }
        if (error) *error = result.error;
        return result.value;
    }
    // A request whose answer may carry a descriptor, which the caller then owns: the answer
    // frame as it came (its row's answer, or a Result refusal) and the descriptor (-1 when none
    // came). False when the server is gone.
    template <proto::MessageId Id>
    requires proto::kIsRequest<Id>
    bool RequestFrame(const typename proto::PayloadOf<Id>::Type& payload, proto::Frame& answer,
                      int& attached) {
        uint32_t seq = NextSeq();
        attached = -1;
        return SendPacket(proto::Pack<Id>(seq, payload)) && AwaitAnswer(seq, answer, &attached);
    }
    // A request whose answer is awaited later with Finish (a wait the caller may withdraw): its
    // sequence number, or 0 when the server is gone.
    template <proto::MessageId Id>
    requires proto::kIsRequest<Id> uint32_t
    Start(const typename proto::PayloadOf<Id>::Type& payload) {
        uint32_t seq = NextSeq();
        return SendPacket(proto::Pack<Id>(seq, payload)) ? seq : 0;
    }
    enum class Awaited { kAnswered, kWoken, kGone };
    // The answer to a started request. With wakeFd >= 0, kWoken (and no answer) when wakeFd
    // becomes readable before the answer has arrived; the request is then still open.
    template <proto::MessageId Id>
    requires proto::kIsRequest<Id> Awaited Finish(uint32_t seq, proto::AnswerOf<Id>& answer,
                                                  int wakeFd = -1) {
        proto::Frame frame;
        Awaited awaited = AwaitAnswerOrWake(seq, frame, wakeFd);
        if (awaited != Awaited::kAnswered) return awaited;
        return proto::ReadAnswer<Id>(frame, answer) ? Awaited::kAnswered : Awaited::kGone;
    }
    // A notice: nobody answers it.
    template <proto::MessageId Id>
    requires proto::kIsNotice<Id>
    bool Tell(const typename proto::PayloadOf<Id>::Type& payload) {
        return SendPacket(proto::Pack<Id>(0, payload));
    }
    // A notice with a descriptor of this process attached (which stays open here).
    template <proto::MessageId Id>
    requires(proto::kIsNotice<Id>&& proto::CarriesFd(Id)) bool TellWithFd(
        const typename proto::PayloadOf<Id>::Type& payload, int attached) {
        return SendPacketWithFd(proto::Pack<Id>(0, payload), attached);
    }

    // Handles what has arrived; with timeoutMs != 0 first waits that long (-1: forever) for
    // something to arrive. False when the server is gone.
    bool Pump(int timeoutMs);

    // Windows this thread knows to exist (posting to them needs no question to the server).
    bool Known(uint32_t hwnd) const { return known_.count(hwnd) != 0; }
    void Remember(uint32_t hwnd) { known_.insert(hwnd); }
    // Windows whose thread's queue the server said is filling up: posts to them wait for the
    // server's answer until it says there is room again.
    bool Filling(uint32_t hwnd) const { return filling_.count(hwnd) != 0; }
    void Filled(uint32_t hwnd, bool filling) {
        if (filling) {
            filling_.insert(hwnd);
        } else {
            filling_.erase(hwnd);
        }
    }

    ~ThreadLink();

  private:
    explicit ThreadLink(int fd);
    uint32_t NextSeq() { return ++seq_ == 0 ? ++seq_ : seq_; }
    // The connection is broken for good: the server is gone (or spoke nonsense).
    void Break();
    bool SendPacket(const proto::Packet& packet);
    bool SendPacketWithFd(const proto::Packet& packet, int attached);
    // attached (when given) receives the descriptor that came with the answer; without it, one
    // that came is closed.
    bool AwaitAnswer(uint32_t seq, proto::Frame& answer, int* attached = nullptr);
    Awaited AwaitAnswerOrWake(uint32_t seq, proto::Frame& answer, int wakeFd);
    // Receives one frame (with the descriptor it carries, or -1); keeps it when it answers an
    // outer request.
    proto::ReceiveStatus Receive(proto::Frame& frame, bool wait, int& fd);
    void Process(const proto::Frame& frame);

    int fd_;
    bool broken_ = false;
    uint32_t seq_ = 0;
    unsigned generation_ = 0;
    struct Kept {
        proto::Frame frame;
        int fd = -1;
    };
    std::map<uint32_t, Kept> kept_;  // answers to outer requests
    std::unordered_set<uint32_t> known_;
    std::unordered_set<uint32_t> filling_;
    friend struct LinkHolder;
};

// Runs the window procedure of a window of this process for a message that came through the
// server (defined with the window records).
LRESULT DeliverToLocal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A window of another thread asked this thread to repaint part of a window.
void InvalidateFromServer(const proto::InvalidateWindow& request);
// A window is gone: its queued messages (posted and input), timers and cached facts are
// dropped.
void ForgetWindow(uint32_t hwnd);

// Makes named events of this process the device's (once a connection exists).
void InstallNamedEventBackend();

// Whether the server connection of this device broke: then no thread connects again, and every
// message loop ends.
bool ServerLost();

// Changes whenever ResetWindowClient runs, so that every thread reconnects.
unsigned ClientEpoch();

}  // namespace ce::window
