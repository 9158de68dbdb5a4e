// Radio, registration, signal, operator, the module's identity texts and mute, read and set on
// the device's phone; radio and registration changes as events 9 and 10; SMS; the data port.
#include "parlink_fixture.h"

#include <ce/sms.h>

#include <chrono>
#include <thread>

namespace parlinktest {
namespace {

// Starts the line before each test, with RecordEvent registered, so radio and registration changes
// reach the recorder. The base SetUp has to come first, since it loads the library and fills the
// function pointers that StartLine calls.
class NetworkInfo : public ParlinkTest {
  protected:
    void SetUp() override {
        ParlinkTest::SetUp();
        StartLine();
    }
};

TEST_F(NetworkInfo, RadioAndRegistrationChangesBecomeEvents) {
    DWORD radio = 7;
    EXPECT_EQ(lib.GetRadioStatus(&radio), 0);
    EXPECT_EQ(radio, 1u);
    EXPECT_EQ(lib.SetRadioStatus(0), 0);  // the platform's request identifier counts as accepted
    // The event is awaited before the status is read again, so the read below cannot run ahead of
    // the change.
    ASSERT_TRUE(AwaitEvents(1));
    EXPECT_EQ(RecordedEvents()[0], Ev(NETWORK_EVENT_RADIO, {0}));
    EXPECT_EQ(lib.GetRadioStatus(&radio), 0);
    EXPECT_EQ(radio, 0u);
    // The same change made on the phone's side, not through the library, raises the event too.
    EXPECT_EQ(phone_.Set(proto::kPhoneRadio, 1), 0u);
    ASSERT_TRUE(AwaitEvents(2));
    EXPECT_EQ(RecordedEvents()[1], Ev(NETWORK_EVENT_RADIO, {1}));

    // Registration: the platform's status 1 to 8 becomes 0 to 7.
    const struct {
        // The expected value is the platform's status less one: roaming is 6 on the platform and 5
        // here, unknown is 1 and becomes 0.
        DWORD platform;
        BYTE value;
    } registrations[] = {{LINEREGSTATUS_ROAM, 5},
                         {LINEREGSTATUS_UNKNOWN, 0},
                         {LINEREGSTATUS_HOME, 4},
                         {LINEREGSTATUS_ANALOG, 7}};
    // Two radio events are already recorded and AwaitEvents counts from the start of the test, so
    // the first registration change waits for the third event.
    size_t events = 2;
    for (const auto& r : registrations) {
        ASSERT_EQ(phone_.Set(proto::kPhoneRegistration, r.platform), 0u);
        ASSERT_TRUE(AwaitEvents(++events));
        EXPECT_EQ(RecordedEvents().back(), Ev(NETWORK_EVENT_REGISTER, {r.value}));
        // A start value outside 0 to 7 shows that the call really wrote its result.
        DWORD value = 99;
        EXPECT_EQ(lib.GetRegisterStatus(&value), 0);
        EXPECT_EQ(value, r.value);
    }
}

TEST_F(NetworkInfo, SetRegisterStatusRegistersOnlyWithMode1) {
    // Neither 0 nor 2 registers: after both the phone must end up unregistered.
    for (DWORD mode : {0u, 2u}) {
        EXPECT_EQ(lib.SetRegisterStatus(mode), 0);
        proto::PhoneState state{};
        // The request is accepted before the phone has carried it out, so the phone's state is
        // polled. The loop also ends when the state cannot be read, and the check behind it then
        // decides.
        while (phone_.State(state) && state.registration != LINEREGSTATUS_UNREGISTERED) {
            std::this_thread::yield();
        }
        EXPECT_EQ(state.registration, DWORD{LINEREGSTATUS_UNREGISTERED}) << mode;
        // Registers again, which also gives the next mode a registered phone to start from;
        // otherwise its wait would be over at once and prove nothing.
        EXPECT_EQ(lib.SetRegisterStatus(1), 0);
        while (phone_.State(state) && state.registration == LINEREGSTATUS_UNREGISTERED) {
            std::this_thread::yield();
        }
        EXPECT_NE(state.registration, DWORD{LINEREGSTATUS_UNREGISTERED});
    }
}

// The expected values fit a whole division of the level by 655: 654 gives 0, 655 gives 1, 0xC000
// (49152) gives 75 and 65535 gives 100. Scaling by 100/65535 and cutting off would give 0 for 655.
TEST_F(NetworkInfo, SignalIsAPercentage) {
    const struct {
        DWORD level;
        DWORD percent;
    } cases[] = {{65535, 100}, {654, 0}, {655, 1}, {0xC000, 75}, {0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(phone_.Set(proto::kPhoneSignal, c.level), 0u);
        DWORD percent = 999;
        EXPECT_EQ(lib.GetNetworkSignal(&percent), 0);
        EXPECT_EQ(percent, c.percent) << c.level;
    }
}

TEST_F(NetworkInfo, OperatorNameAndMute) {
    WCHAR name[MAX_LENGTH_OPERATOR_LONG];
    // Filled with a visible character first, so that a zero in the last place can only come from
    // the library.
    std::fill(std::begin(name), std::end(name), u'#');
    EXPECT_EQ(lib.GetNetworkOperator(name), 0);
    EXPECT_EQ(std::u16string(name), u"Handheld Mobile");
    EXPECT_EQ(name[MAX_LENGTH_OPERATOR_LONG - 1], u'\0');  // zero-filled behind the name

    DWORD muted = 7;
    EXPECT_EQ(lib.GetMuteStatus(&muted), 0);
    EXPECT_EQ(muted, 0u);
    // Setting mute returns before the phone need show it, so the phone's own state is polled
    // before the library is asked again.
    EXPECT_EQ(lib.SetMuteStatus(1), 0);
    proto::PhoneState state{};
    while (phone_.State(state) && !state.muted) std::this_thread::yield();
    EXPECT_EQ(lib.GetMuteStatus(&muted), 0);
    EXPECT_EQ(muted, 1u);
    EXPECT_EQ(lib.SetMuteStatus(0), 0);
    while (phone_.State(state) && state.muted) std::this_thread::yield();
    EXPECT_EQ(lib.GetMuteStatus(&muted), 0);
    EXPECT_EQ(muted, 0u);
}

TEST_F(NetworkInfo, GeneralInformationByType) {
    // Sizes count WCHAR units, not bytes. Texts with zeros in them are built with an explicit
    // length, because a plain literal would end at the first zero: type 0 expects the 8 letters of
    // Handheld and 4 zeros, 12 units in all.
    const struct {
        DWORD type;
        DWORD size;
        std::u16string text;  // what the buffer holds afterwards, up to size units
    } cases[] = {
        {0, 12, std::u16string(u"Handheld\0\0\0\0", 12)},
        {1, 20, std::u16string(u"Simulated GSM Module", 20)},  // no terminating zero
        {2, 4, std::u16string(u"1.0\0", 4)},
        {3, 15, u"356938035643809"},
        {4, 10, std::u16string(u"+15550100\0", 10)},
        {7, 12, std::u16string(u"Unavailable\0", 12)},
        {7, 5, u"Unava"},
    };
    for (const auto& c : cases) {
        // Larger than the largest size, 20, so that buffer[c.size] below is still inside the
        // array.
        WCHAR buffer[24];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(lib.GetGeneralInfo(c.type, buffer, c.size), 0);
        // Compared over exactly c.size units, since a text that fills the buffer, such as type 1
        // or the cut "Unava", has no terminating zero to stop at.
        EXPECT_EQ(std::u16string(buffer, c.size), c.text) << c.type;
        EXPECT_EQ(buffer[c.size], u'#') << "written past size for type " << c.type;
    }
}

// The same phone with an empty subscriber entry in its settings.
class WithoutSubscriberNumber : public ParlinkTest {
  protected:
    WithoutSubscriberNumber() : ParlinkTest("qvga", "[phone]\nsubscriber=\n") {}
};

TEST_F(WithoutSubscriberNumber, TheNumberIsUnavailable) {
    StartLine();
    WCHAR buffer[16] = {};
    EXPECT_EQ(lib.GetGeneralInfo(4, buffer, 16), 0);
    EXPECT_EQ(std::u16string(buffer), u"Unavailable");
}

using Sms = ParlinkTest;

// SMS needs no line: it is sent before NetworkInit too.
TEST_F(Sms, MessagesReachTheOutbox) {
    // 300 characters, of which the outbox is expected to hold the first 255: the plus sign and 254
    // ones. The string must outlive the table below, which keeps a pointer into it.
    const std::u16string longNumber = u"+" + std::u16string(299, u'1');
    const struct {
        const char16_t* number;
        const char16_t* text;
        std::u16string recipient;
    } cases[] = {
        {u"+15551234", u"Call you back later", u"+15551234"},
        {u"+15551234", u"", u"+15551234"},
        {u"0612345678", u"Gr\u00fc\u00dfe \u20ac \u0416", u"0612345678"},
        {longNumber.c_str(), u"long", longNumber.substr(0, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(lib.SendSMS(c.number, c.text), 0);
    // A null number or text is refused, and nothing is sent: the outbox size below counts only the
    // table's messages.
    EXPECT_EQ(lib.SendSMS(nullptr, u"x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(lib.SendSMS(u"+15551234", nullptr), ERROR_INVALID_PARAMETER);

    std::vector<proto::PhoneSmsEntry> outbox;
    ASSERT_TRUE(phone_.Outbox(outbox));
    ASSERT_EQ(outbox.size(), std::size(cases));
    for (size_t i = 0; i < outbox.size(); ++i) {
        EXPECT_EQ(proto::GetText(outbox[i].recipient), cases[i].recipient) << i;
        EXPECT_EQ(proto::GetText(outbox[i].text), cases[i].text) << i;
        // The address type is the national one for every number, also for those that begin with a
        // plus sign.
        EXPECT_EQ(outbox[i].addressType, DWORD{SMSAT_NATIONAL});
    }
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(lines.at(0), "SendSMS([+15551234],[Call you back later]) call.");
}

TEST_F(Sms, APlatformRefusalIsTheResult) {
    // The radio is switched off on the phone itself, as this fixture has not started the line.
    ASSERT_EQ(phone_.Set(proto::kPhoneRadio, 0), 0u);
    EXPECT_EQ(lib.SendSMS(u"+15551234", u"radio off"), SMS_E_RADIOUNAVAILABLE);
    std::vector<proto::PhoneSmsEntry> outbox;
    ASSERT_TRUE(phone_.Outbox(outbox));
    EXPECT_TRUE(outbox.empty());
}

using DataPort = ParlinkTest;

TEST_F(DataPort, BytesGoBothWaysOverTheConnectedCallsPort) {
    StartLine();
    DWORD written = 77;
    // No call is connected yet, so there is no port to write to.
    EXPECT_EQ(lib.SendData(reinterpret_cast<const BYTE*>("early"), 5, &written), FALSE);
    EXPECT_EQ(written, 77u);  // no port: not touched
    ASSERT_EQ(lib.NetworkDialNumber(u"+15557777"), 0);
    ASSERT_TRUE(AwaitCallState(NETWORK_CALL_OFFERING, NETWORK_STATE_OFFERING));
    ASSERT_EQ(phone_.RemoteAnswer(), 0u);
    ASSERT_TRUE(AwaitCallState(NETWORK_CALL_ACTIVE, NETWORK_STATE_CONNECTED));

    ASSERT_EQ(phone_.DataSend("AT OK\r\n"), 0u);
    // The connection raised two events before this, so the data is the third, at index 2.
    ASSERT_TRUE(AwaitEvents(3));
    EXPECT_EQ(RecordedEvents()[2], Ev(NETWORK_EVENT_DATA, {'A', 'T', ' ', 'O', 'K', '\r', '\n'}));
    EXPECT_EQ(lib.SendData(reinterpret_cast<const BYTE*>("ATH\r"), 4, &written), TRUE);
    EXPECT_EQ(written, 4u);
    std::string received;
    ASSERT_EQ(phone_.DataReceived(received), 0u);
    EXPECT_EQ(received, "ATH\r");

    // The port goes with the call: it is closed before its reader ends.
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    // Awaiting the reader's last log line makes sure the port is gone before the next SendData.
    ASSERT_TRUE(AwaitLogLine("SERIALPORT: --SerialPortReadThread"));
    // Set again, because the successful send left 4 in it.
    written = 77;
    EXPECT_EQ(lib.SendData(reinterpret_cast<const BYTE*>("late"), 4, &written), FALSE);
    EXPECT_EQ(written, 77u);
    const std::string log = LogText();
    // The lines are searched with the end of their stamp in front, so each must start a log entry.
    // The counts are those of the data above: 7 bytes for "AT OK" with its line end, 4 for "ATH"
    // with its carriage return.
    for (const char* line : {"] TAPI: retrieve Data handle\n", "] SERIALPORT: ReadThread: Started",
                             "] SERIALPORT: Received 7 bytes\n", "] Sent 4 bytes, res=1\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace parlinktest
