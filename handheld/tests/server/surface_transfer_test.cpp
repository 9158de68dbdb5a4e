// Window surfaces and the screen image on the device socket: the server drops a client whose
// surface it cannot trust, or that attaches a descriptor to an ordinary request, while it keeps
// serving everyone else; MapScreen hands out the screen image.
#include "automation/automation_client.h"
#include "protocol/testing/raw_peer.h"
#include "tests/support/in_process_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using proto::MessageId;

// Each test starts its own device. The helpers build an attach by hand and send it over a raw
// connection, and a later request on that connection shows whether the server kept it.
class SurfaceRefusal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(device_.ok()) << device_.error(); }

    static uint32_t CreateTopLevel(proto::RawPeer& peer) {
        auto create = proto::Zeroed<proto::CreateWindow>();
        proto::SetText(create.className, u"Surfaced");
        // With edges in left, top, right, bottom order this is 40 by 40 (66 - 26 = 40), the size
        // the attaches below claim.
        create.rect = {0, 26, 40, 66};
        proto::Result created{};
        EXPECT_TRUE(peer.Request<MessageId::CreateWindow>(create, created));
        // A helper that returns a value cannot use ASSERT, so a failed creation is only recorded
        // here and the caller must check for 0.
        return static_cast<uint32_t>(created.value);
    }
    static proto::AttachSurface Attach(uint32_t hwnd, int width, int height) {
        auto attach = proto::Zeroed<proto::AttachSurface>();
        attach.hwnd = hwnd;
        attach.width = width;
        attach.height = height;
        // Four bytes a pixel: a width of 40 gives rows of 160 bytes, and 40 such rows need 6400
        // bytes.
        attach.stride = width * 4;
        return attach;
    }
    // A request after the attach: answered when the connection lives on.
    static bool StillServed(proto::RawPeer& peer) {
        // The attach is sent without waiting for an answer, so this round trip is what reveals the
        // server's verdict on it.
        auto reg = proto::Zeroed<proto::RegisterMessage>();
        proto::SetText(reg.name, u"after.attach");
        proto::Result registered{};
        return peer.Request<MessageId::RegisterMessage>(reg, registered);
    }
    static int Memfd(size_t size, bool seal) {
        // Without MFD_ALLOW_SEALING the kernel refuses every later seal on the file.
        int fd = memfd_create("test-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        if (seal) {
            // This seal stops the file from being cut down later. Touching mapped pages beyond a
            // shortened file's end raises SIGBUS in the process that reads them.
            EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        }
        return fd;
    }

    handheld::InProcessDevice device_;
};

TEST_F(SurfaceRefusal, ASoundSurfaceIsKeptAndUntrustworthyOnesDropTheSender) {
    struct Case {
        const char* name;
        size_t size;
        bool seal;
        bool foreignWindow;
        bool served;
    };
    // Each refused case departs from the first in a single condition, so a drop points to that
    // condition: 6399 bytes against the 6400 needed, no seal, or another connection's window.
    const Case cases[] = {
        {"sealed and large enough", 40 * 40 * 4, true, false, true},
        {"one byte too small", 40 * 40 * 4 - 1, true, false, false},
        {"not sealed against shrinking", 40 * 40 * 4, false, false, false},
        {"window of another connection", 40 * 40 * 4, true, true, false},
    };
    // This connection stays open through all the cases, because its window is the foreign one and
    // must exist when a peer names it.
    proto::RawPeer owner(device_.root());
    ASSERT_TRUE(owner.ok());
    uint32_t foreign = CreateTopLevel(owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proto::RawPeer peer(device_.root());
        ASSERT_TRUE(peer.ok());
        uint32_t hwnd = c.foreignWindow ? foreign : CreateTopLevel(peer);
        ASSERT_NE(hwnd, 0u);
        int surface = Memfd(c.size, c.seal);
        ASSERT_TRUE(peer.Send<MessageId::AttachSurface>(Attach(hwnd, 40, 40), surface));
        // Passing a descriptor over a socket gives the receiver its own duplicate, so this copy
        // can be closed at once.
        close(surface);
        EXPECT_EQ(StillServed(peer), c.served);
    }
    // The owner did nothing wrong when a peer named its window, so its connection must still be
    // answered.
    EXPECT_TRUE(StillServed(owner));
}

TEST_F(SurfaceRefusal, ADescriptorOnAnOrdinaryRequestDropsTheSender) {
    proto::RawPeer peer(device_.root());
    ASSERT_TRUE(peer.ok());
    // Sealed like an acceptable surface, so only its presence on this request can be the reason
    // for the drop.
    int stray = Memfd(16, true);
    auto reg = proto::Zeroed<proto::RegisterMessage>();
    proto::SetText(reg.name, u"stray");
    ASSERT_TRUE(peer.Send<MessageId::RegisterMessage>(reg, stray));
    close(stray);
    EXPECT_TRUE(peer.Dropped());
    peer.Close();
    proto::RawPeer other(device_.root());
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(StillServed(other));
}

// No fixture here, since each profile needs a device of its own.
TEST(ScreenMapping, MapsTheScreenImageOfTheProfilesSize) {
    struct Case {
        const char* profile;
        int width, height;
    };
    for (const Case& c : {Case{"qvga", 240, 320}, Case{"vga", 480, 640}}) {
        SCOPED_TRACE(c.profile);
        handheld::InProcessDevice device(c.profile);
        ASSERT_TRUE(device.ok()) << device.error();
        handheld::AutomationClient client;
        std::string error;
        ASSERT_TRUE(client.Connect(device.root(), error)) << error;
        handheld::ScreenMapping screen;
        ASSERT_TRUE(client.MapScreen(screen, error)) << error;
        ASSERT_TRUE(screen.mapped());
        EXPECT_EQ(screen.header().magic, proto::kScreenMagic);
        EXPECT_EQ(screen.width(), c.width);
        EXPECT_EQ(screen.height(), c.height);
        EXPECT_EQ(screen.stride(), c.width * 4);
        // The server composites before it answers, so a first frame is there.
        EXPECT_GE(screen.header().frame.load(), 1u);
        // The mapping survives its connection and moves with its owner.
        handheld::ScreenMapping moved = std::move(screen);
        // The move must empty its source, or two objects would hold the same mapping.
        EXPECT_FALSE(screen.mapped());
        // Reads the last row to show the mapping reaches that far: for qvga, byte 319 * 960 + 3 =
        // 306243, the fourth byte of that row's first pixel.
        EXPECT_EQ(moved.pixels()[(moved.height() - 1) * moved.stride() + 3], 0);
    }
}

}  // namespace
