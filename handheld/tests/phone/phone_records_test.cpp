// The records that programs hand to the telephony, SMS and serial functions, byte for byte:
// the fields the telephony library fills and reads sit at the offsets it knows them by.
#include <ce/comm.h>
#include <ce/sms.h>
#include <ce/tapi.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

TEST(PhoneRecords, LineRecordsKeepTheirFieldOffsets) {
    struct Row {
        const char* field;
        size_t offset;
        size_t expected;
    };
    const Row rows[] = {
        {"LINEINITIALIZEEXPARAMS.dwOptions", offsetof(LINEINITIALIZEEXPARAMS, dwOptions), 12},
        {"LINEINITIALIZEEXPARAMS.hEvent", offsetof(LINEINITIALIZEEXPARAMS, Handles), 16},
        {"LINEMESSAGE.dwParam3", offsetof(LINEMESSAGE, dwParam3), 20},
        {"LINEDEVCAPS.dwLineNameSize", offsetof(LINEDEVCAPS, dwLineNameSize), 32},
        {"LINEDEVCAPS.dwBearerModes", offsetof(LINEDEVCAPS, dwBearerModes), 52},
        {"LINEDEVCAPS.dwMaxRate", offsetof(LINEDEVCAPS, dwMaxRate), 56},
        {"LINEDEVCAPS.dwMediaModes", offsetof(LINEDEVCAPS, dwMediaModes), 60},
        {"LINEDEVCAPS.PermanentLineGuid", offsetof(LINEDEVCAPS, PermanentLineGuid), 252},
        {"LINEDEVSTATUS.dwSignalLevel", offsetof(LINEDEVSTATUS, dwSignalLevel), 44},
        {"LINECALLINFO.dwMediaMode", offsetof(LINECALLINFO, dwMediaMode), 32},
        {"LINECALLINFO.dwMonitorDigitModes", offsetof(LINECALLINFO, dwMonitorDigitModes), 56},
        {"LINECALLINFO.dwCallerIDSize", offsetof(LINECALLINFO, dwCallerIDSize), 112},
        {"LINECALLINFO.dwCallerIDOffset", offsetof(LINECALLINFO, dwCallerIDOffset), 116},
        {"LINECALLPARAMS.dwMediaMode", offsetof(LINECALLPARAMS, dwMediaMode), 16},
        {"LINECALLPARAMS.dwAddressID", offsetof(LINECALLPARAMS, dwAddressID), 28},
        {"VARSTRING.dwStringOffset", offsetof(VARSTRING, dwStringOffset), 20},
        {"LINEGENERALINFO.dwSubscriberNumberOffset",
         offsetof(LINEGENERALINFO, dwSubscriberNumberOffset), 48},
        {"LINEOPERATOR.lpszLongName", offsetof(LINEOPERATOR, lpszLongName), 12},
        {"LINEOPERATOR.lpszShortName", offsetof(LINEOPERATOR, lpszShortName), 76},
        {"SMS_ADDRESS.ptsAddress", offsetof(SMS_ADDRESS, ptsAddress), 4},
        {"TEXT_PROVIDER_SPECIFIC_DATA.psMessageClass",
         offsetof(TEXT_PROVIDER_SPECIFIC_DATA, psMessageClass), 4},
        {"DCB.wReserved", offsetof(DCB, wReserved), 12},
        {"DCB.ByteSize", offsetof(DCB, ByteSize), 18},
        {"COMMTIMEOUTS.WriteTotalTimeoutConstant",
         offsetof(COMMTIMEOUTS, WriteTotalTimeoutConstant), 16},
    };
    for (const Row& row : rows) EXPECT_EQ(row.offset, row.expected) << row.field;
}

TEST(PhoneRecords, MessageEventReadsAsAHandle) {
    LINEINITIALIZEEXPARAMS params{};
    params.Handles.hEvent.value = 0x10024;
    HANDLE event = params.Handles.hEvent;
    EXPECT_EQ(event, reinterpret_cast<HANDLE>(uintptr_t{0x10024}));
}

// The serial settings the telephony library writes: binary, DTR on, sending after XOFF, RTS
// handshake; its flag bits sit where the 32-bit word 0x2091 puts them.
TEST(PhoneRecords, DcbFlagBitsFollowTheFlagWord) {
    DCB dcb{};
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fTXContinueOnXoff = 1;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    DWORD word = 0;
    std::memcpy(&word, reinterpret_cast<const BYTE*>(&dcb) + 8, sizeof word);
    EXPECT_EQ(word, 0x2091u);

    DWORD high = 0xFFFF8000u;  // bits from 15 up, as a port may report them
    std::memcpy(reinterpret_cast<BYTE*>(&dcb) + 8, &high, sizeof high);
    EXPECT_EQ(dcb.fDummy2, 0x1FFFFu);
    EXPECT_EQ(dcb.fAbortOnError, 0u);
}

}  // namespace
