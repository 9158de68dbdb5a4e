// ServerParts: the pieces wired to each other and to the loop, and what follows a window's end.
#include "server/server_parts.h"

#include <ce/bluetooth.h>
#include <ce/window.h>

namespace handheld {

ServerParts::ServerParts(ServerLoop& serverLoop, std::string deviceRoot, int width, int height)
    : loop(serverLoop),
      root(std::move(deviceRoot)),
      windows(width, height),
      router(
          windows, [this](uint32_t c, const proto::Packet& p) { loop.Deliver(c, p); },
          [this](uint32_t c) { return loop.Unread(c); }),
      focus(windows, router),
      input(windows, focus, router, menuBars),
      events([this](uint32_t c, const proto::Packet& p) { loop.Deliver(c, p); }),
      processes(root),
      processHandles(events),
      bluetooth(RadioModeOfDevice(root), faults,
                [this](const std::u16string& name) { events.PulseNamed(name); }),
      waves(bluetooth),
      modem(ce::ReadProfileAt(root).phoneModule, Modem::Clock::now(),
            [this](uint32_t event, bool signalled) { events.SetSignalled(event, signalled); }),
      screenWidth(width) {
    modem.SetFaultCheck(
        [this](std::string_view operation) { return faults.Take(kPhoneArea, operation); });
    // The devices around the handheld; the paired ones are in the registry of the device this
    // process serves (ce::DeviceRoot).
    bluetooth.LoadDevices(ProfileOfDevice(root).bluetoothDevices);
    for (const char16_t* name :
         {BTH_EVENT_HARDWARE_CHANGE, BTH_EVENT_PAIRING_CHANGE, BTH_EVENT_CONNECTIONS_CHANGE}) {
        events.KeepNamed(name);
    }
}

void ServerParts::WindowsGone(const std::vector<uint32_t>& gone) {
    if (gone.empty()) return;
    screenDirty = true;
    for (uint32_t hwnd : gone) {
        surfaces.Remove(hwnd);
        display.Forget(hwnd);
    }
    focus.Gone(gone);
    // Every thread learns it, so that its cached handles stop being posted to.
    for (uint32_t hwnd : gone) {
        auto notice = proto::Zeroed<proto::WindowGone>();
        notice.hwnd = hwnd;
        loop.DeliverToAll(proto::Pack<proto::MessageId::WindowGone>(0, notice));
    }
}

void ServerParts::ProcessEnded(const ProcessTable::Ending& ending) {
    processHandles.Ended(ending.pid, ending.killed, ending.status);
}

void ServerParts::ShowForegroundBar() {
    const MenuBars::Changes changes = menuBars.Apply(windows, focus.foreground());
    if (changes.raised) screenDirty = true;
    for (uint32_t bar : changes.shownOrHidden) {
        const WindowRecord* w = windows.Find(bar);
        bool shown = w != nullptr && w->visible;
        if (!shown) focus.Hidden(bar);
        router.Notify(bar, WM_SHOWWINDOW, shown ? TRUE : FALSE, 0);
        screenDirty = true;
    }
}

}  // namespace handheld
