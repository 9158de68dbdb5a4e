// The parts of the device server that its requests act on: the shared pieces of the device
// (windows, routing, focus, input, named events, processes and their handles, soft-key bars,
// the fault plan, the Bluetooth stack, audio, the cellular modem) and the screen (window
// surfaces, display requests, the composited image). The event loop (device_server.cpp) owns one
// ServerParts and gives it the few things only the loop can do, through ServerLoop.
#pragma once

#include "protocol/codec.h"
#include "server/atom_table.h"
#include "server/bluetooth_stack.h"
#include "server/device_stop.h"
#include "server/fault_plan.h"
#include "server/focus_state.h"
#include "server/host_audio.h"
#include "server/input_router.h"
#include "server/menu_bars.h"
#include "server/message_router.h"
#include "server/modem.h"
#include "server/named_events.h"
#include "server/process_handles.h"
#include "server/process_table.h"
#include "server/screen_image.h"
#include "server/screen_scene.h"
#include "server/sound_log.h"
#include "server/surface_mappings.h"
#include "server/wave_devices.h"
#include "server/window_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace handheld {

// What the event loop does for the parts: it alone owns the connections and the epoll set.
class ServerLoop {
  public:
    virtual ~ServerLoop() = default;
    // Queues a frame for a connection; nothing when it is gone. A connection that has stopped
    // reading for too long is closed after the current frame.
    virtual void Deliver(uint32_t connection, const proto::Packet& packet) = 0;
    // The same with a descriptor of the server attached (the connection keeps a duplicate).
    virtual void DeliverWithFd(uint32_t connection, const proto::Packet& packet, int fd) = 0;
    // Queues a frame for every connection.
    virtual void DeliverToAll(const proto::Packet& packet) = 0;
    // Closes the connection once the frame being handled is done.
    virtual void Drop(uint32_t connection) = 0;
    // The program connections (one a thread) of a process.
    virtual std::vector<uint32_t> ConnectionsOf(pid_t pid) const = 0;
    // The program connection of a thread (by its thread id), or 0.
    virtual uint32_t ConnectionOfThread(int threadId) const = 0;
    // How many frames queued for a connection it has not taken yet.
    virtual size_t Unread(uint32_t connection) const = 0;
    // Watches the programs started since the last call, to reap them when they end.
    virtual void WatchNewProcesses() = 0;
    // Composites the screen now if anything shown has changed.
    virtual void ComposeNow() = 0;
    // Ends the loop after the current iteration.
    virtual void Stop() = 0;
};

struct ServerParts {
    ServerParts(ServerLoop& loop, std::string deviceRoot, int screenWidth, int screenHeight);

    ServerLoop& loop;
    std::string root;

    WindowTable windows;
    AtomTable atoms;
    MessageRouter router;
    FocusState focus;
    InputRouter input;
    NamedEvents events;
    ProcessTable processes;
    ProcessHandles processHandles;
    MenuBars menuBars;
    FaultPlan faults;
    // The Bluetooth stack (its radio included), the wave output devices with the speakerphone,
    // the sounds played and the host's speakers that play them while the screen is shown.
    BluetoothStack bluetooth;
    WaveDevices waves;
    SoundLog sounds;
    HostAudio hostAudio;
    Modem modem;
    DeviceStop stop;  // a stop under way (automation_requests.h)

    // The screen: window surfaces, what processes ask of it, and the composited image, made
    // again at most once per loop iteration and only when something shown has changed.
    int screenWidth = 0;
    SurfaceMappings surfaces;
    DisplayRequests display;
    ScreenImage screen;
    bool screenDirty = true;

    // Windows are gone (destroyed, or their connection closed): their surfaces, display
    // requests, focus and activation go with them, and every connection learns it.
    void WindowsGone(const std::vector<uint32_t>& gone);
    // A process has ended: its handles are signalled.
    void ProcessEnded(const ProcessTable::Ending& ending);
    // After every change: the foreground window's soft-key bar is the one shown. The bars'
    // owners learn it through WM_SHOWWINDOW, which also makes a newly shown bar paint itself.
    void ShowForegroundBar();
};

}  // namespace handheld
