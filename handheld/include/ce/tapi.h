// The handheld's telephony line interface: the TAPI 2.0 line functions, the extended cellular
// line functions (radio, registration, operator, identity, mute), their records, messages and
// error numbers.
//
// The functions live in libce and speak to the cellular modem of the device server, which keeps
// the line devices, the calls and one message queue per line application.
//
// Conventions of this platform:
// - Handles of the line interface (HLINEAPP, HLINE, HCALL) are 32-bit values; 0 is "none".
// - A line message is six 32-bit words (LINEMESSAGE, 24 bytes).
// - Records keep the sizes they are known by on the handheld: LINEINITIALIZEEXPARAMS 24 bytes,
//   LINEDEVCAPS 292, LINEDEVSTATUS 88, LINECALLINFO 344, LINECALLPARAMS 180, VARSTRING 24,
//   LINEGENERALINFO 52, LINEOPERATOR 140. A handle inside a record is a 32-bit field
//   (TAPI_HANDLE32) that reads as a HANDLE.
// - Records of variable size: the caller sets dwTotalSize. A total size below the fixed part is
//   refused with LINEERR_STRUCTURETOOSMALL. lineGetDevCaps, lineGetLineDevStatus, lineGetID and
//   lineGetGeneralInfo then succeed: they fill the fixed part, set dwNeededSize, and copy the
//   variable part (dwUsedSize = dwNeededSize) only when all of it fits. lineGetCallInfo instead
//   answers LINEERR_STRUCTURETOOSMALL whenever the whole record does not fit, with dwNeededSize
//   set (when the total size holds at least the three size fields).
// - Texts in records are UTF-16 with their terminating zero; sizes are in bytes and count it;
//   offsets are from the start of the record.
// - Asynchronous functions (lineMakeCall, lineAnswer, lineHold, lineUnhold, lineSwapHold,
//   lineDrop, lineRedirect, lineBlindTransfer, lineSetEquipmentState, lineRegister,
//   lineUnregister, lineSetMuteState) return a positive request identifier at once, or a
//   negative LINEERR_ value. Exactly one LINE_REPLY message follows each identifier: parameter 1
//   the identifier, parameter 2 0 or a negative LINEERR_ value. The call-state messages a
//   request causes come before its reply, except for lineMakeCall, whose reply comes first.
//   lineMakeCall writes the new call's handle before it returns, so before any message about it.
// - Only messages through an event are offered: lineInitializeEx with
//   LINEINITIALIZEEXOPTION_USEEVENT. The event stays signalled while messages wait in the
//   application's queue; lineGetMessage takes them one at a time, oldest first.
// - A line opened with the monitor or owner privilege sees every call on its device, those of
//   its own program and those of others; each call has one handle, the same for every program.
//   The first LINE_CALLSTATE message of a call tells the program its privilege (parameter 3).
#pragma once

#include <ce/types.h>

// ---- handles and the records' small parts ------------------------------------------------------
typedef DWORD HLINEAPP;
typedef DWORD HLINE;
typedef DWORD HCALL;
typedef HLINEAPP* LPHLINEAPP;
typedef HLINE* LPHLINE;
typedef HCALL* LPHCALL;

// A HANDLE kept in a 32-bit field of a record (handles of this platform fit in 32 bits).
struct TAPI_HANDLE32 {
    DWORD value;
    operator HANDLE() const { return (HANDLE)(uintptr_t)value; }
};

#ifndef CE_GUID_DECLARED
#define CE_GUID_DECLARED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif

// The message callback of lineInitializeEx's hidden-window option (not offered here).
typedef void(CALLBACK* LINECALLBACK)(DWORD hDevice, DWORD dwMessage, DWORD dwInstance,
                                     DWORD dwParam1, DWORD dwParam2, DWORD dwParam3);

// ---- versions ----------------------------------------------------------------------------------
#define TAPI_CURRENT_VERSION 0x00020000
// The versions the handheld's line devices agree to: exactly 2.0.
#define TAPI_VERSION2_0 0x00020000

// ---- line messages (LINEMESSAGE.dwMessageID) ---------------------------------------------------
#define LINE_ADDRESSSTATE 0
#define LINE_CALLINFO 1   // hDevice call, p1 LINECALLINFOSTATE_ bits that changed
#define LINE_CALLSTATE 2  // hDevice call, p1 LINECALLSTATE_, p2 detail, p3 privilege or 0
#define LINE_CLOSE 3      // hDevice line
#define LINE_DEVSPECIFIC \
    4  // hDevice line, p1 LINE_EQUIPSTATECHANGE or LINE_REGISTERSTATE, p2 the state
#define LINE_GENERATE 7      // hDevice call, p1 LINEGENERATETERM_, p3 tick count
#define LINE_LINEDEVSTATE 8  // hDevice line, p1 LINEDEVSTATE_, p2 and p3 detail (ring: mode, count)
#define LINE_MONITORDIGITS 9  // hDevice call, p1 digit character, p2 LINEDIGITMODE_, p3 tick count
#define LINE_REPLY 12         // hDevice 0, p1 request identifier, p2 0 or LINEERR_
#define LINE_CREATE 19
// Not sent on the handheld: a program first learns of a call from its LINE_CALLSTATE message.
#define LINE_APPNEWCALL 23
#define LINE_REMOVE 25

// Device-specific messages of the cellular line (LINE_DEVSPECIFIC parameter 1).
#define LINE_EQUIPSTATECHANGE 0x00000100  // p2 the new LINEEQUIPSTATE_
#define LINE_REGISTERSTATE 0x00000104     // p2 the new LINEREGSTATUS_

// ---- call states (LINE_CALLSTATE parameter 1, LINECALLINFO.dwCallStates) ------------------------
#define LINECALLSTATE_IDLE 0x00000001
#define LINECALLSTATE_OFFERING 0x00000002
#define LINECALLSTATE_ACCEPTED 0x00000004
#define LINECALLSTATE_DIALTONE 0x00000008
#define LINECALLSTATE_DIALING 0x00000010
#define LINECALLSTATE_RINGBACK 0x00000020
#define LINECALLSTATE_BUSY 0x00000040  // p2 LINEBUSYMODE_
#define LINECALLSTATE_SPECIALINFO 0x00000080
#define LINECALLSTATE_CONNECTED 0x00000100
#define LINECALLSTATE_PROCEEDING 0x00000200
#define LINECALLSTATE_ONHOLD 0x00000400
#define LINECALLSTATE_CONFERENCED 0x00000800
#define LINECALLSTATE_ONHOLDPENDCONF 0x00001000
#define LINECALLSTATE_ONHOLDPENDTRANSFER 0x00002000
#define LINECALLSTATE_DISCONNECTED 0x00004000  // p2 LINEDISCONNECTMODE_
#define LINECALLSTATE_UNKNOWN 0x00008000

// LINE_CALLSTATE parameter 2 for an offering and for a connected call.
#define LINEOFFERINGMODE_ACTIVE 0x00000001
#define LINEOFFERINGMODE_INACTIVE 0x00000002
#define LINECONNECTEDMODE_ACTIVE 0x00000001
#define LINECONNECTEDMODE_INACTIVE 0x00000002

#define LINEDISCONNECTMODE_NORMAL 0x00000001
#define LINEDISCONNECTMODE_UNKNOWN 0x00000002
#define LINEDISCONNECTMODE_REJECT 0x00000004
#define LINEDISCONNECTMODE_PICKUP 0x00000008
#define LINEDISCONNECTMODE_FORWARDED 0x00000010
#define LINEDISCONNECTMODE_BUSY 0x00000020
#define LINEDISCONNECTMODE_NOANSWER 0x00000040
#define LINEDISCONNECTMODE_BADADDRESS 0x00000080
#define LINEDISCONNECTMODE_UNREACHABLE 0x00000100
#define LINEDISCONNECTMODE_CONGESTION 0x00000200
#define LINEDISCONNECTMODE_INCOMPATIBLE 0x00000400
#define LINEDISCONNECTMODE_UNAVAIL 0x00000800
#define LINEDISCONNECTMODE_NODIALTONE 0x00001000

#define LINEBUSYMODE_STATION 0x00000001
#define LINEBUSYMODE_TRUNK 0x00000002
#define LINEBUSYMODE_UNKNOWN 0x00000004
#define LINEBUSYMODE_UNAVAIL 0x00000008

// ---- line device states (LINE_LINEDEVSTATE parameter 1, lineSetStatusMessages) ------------------
#define LINEDEVSTATE_OTHER 0x00000001
#define LINEDEVSTATE_RINGING 0x00000002  // p2 ring mode, p3 ring count
#define LINEDEVSTATE_CONNECTED 0x00000004
#define LINEDEVSTATE_DISCONNECTED 0x00000008
#define LINEDEVSTATE_MSGWAITON 0x00000010
#define LINEDEVSTATE_MSGWAITOFF 0x00000020
#define LINEDEVSTATE_INSERVICE 0x00000040
#define LINEDEVSTATE_OUTOFSERVICE 0x00000080
#define LINEDEVSTATE_MAINTENANCE 0x00000100
#define LINEDEVSTATE_OPEN 0x00000200
#define LINEDEVSTATE_CLOSE 0x00000400
#define LINEDEVSTATE_NUMCALLS 0x00000800
#define LINEDEVSTATE_NUMCOMPLETIONS 0x00001000
#define LINEDEVSTATE_TERMINALS 0x00002000
#define LINEDEVSTATE_ROAMMODE 0x00004000
#define LINEDEVSTATE_BATTERY 0x00008000
#define LINEDEVSTATE_SIGNAL 0x00010000
#define LINEDEVSTATE_DEVSPECIFIC 0x00020000
#define LINEDEVSTATE_REINIT 0x00040000
#define LINEDEVSTATE_LOCK 0x00080000
#define LINEDEVSTATE_CAPSCHANGE 0x00100000
#define LINEDEVSTATE_CONFIGCHANGE 0x00200000
#define LINEDEVSTATE_TRANSLATECHANGE 0x00400000
#define LINEDEVSTATE_COMPLCANCEL 0x00800000
#define LINEDEVSTATE_REMOVED 0x01000000

#define LINEADDRESSSTATE_OTHER 0x00000001

// ---- call information changes (LINE_CALLINFO parameter 1) --------------------------------------
#define LINECALLINFOSTATE_OTHER 0x00000001
#define LINECALLINFOSTATE_MEDIAMODE 0x00000010
#define LINECALLINFOSTATE_CALLERID 0x00008000
#define LINECALLINFOSTATE_CALLEDID 0x00010000
#define LINECALLINFOSTATE_MONITORMODES 0x08000000

// LINECALLINFO.dwCallerIDFlags and the other party-id flags.
#define LINECALLPARTYID_BLOCKED 0x00000001
#define LINECALLPARTYID_OUTOFAREA 0x00000002
#define LINECALLPARTYID_NAME 0x00000004
#define LINECALLPARTYID_ADDRESS 0x00000008
#define LINECALLPARTYID_PARTIAL 0x00000010
#define LINECALLPARTYID_UNKNOWN 0x00000020
#define LINECALLPARTYID_UNAVAIL 0x00000040

#define LINECALLORIGIN_OUTBOUND 0x00000001
#define LINECALLORIGIN_INTERNAL 0x00000002
#define LINECALLORIGIN_EXTERNAL 0x00000004
#define LINECALLORIGIN_UNKNOWN 0x00000010
#define LINECALLORIGIN_UNAVAIL 0x00000020
#define LINECALLORIGIN_INBOUND 0x00000080

#define LINECALLREASON_DIRECT 0x00000001
#define LINECALLREASON_UNKNOWN 0x00000100

// ---- privileges, media and bearer modes, digits ----------------------------------------------
#define LINECALLPRIVILEGE_NONE 0x00000001
#define LINECALLPRIVILEGE_MONITOR 0x00000002
#define LINECALLPRIVILEGE_OWNER 0x00000004

#define LINEMEDIAMODE_UNKNOWN 0x00000002
#define LINEMEDIAMODE_INTERACTIVEVOICE 0x00000004
#define LINEMEDIAMODE_AUTOMATEDVOICE 0x00000008
#define LINEMEDIAMODE_DATAMODEM 0x00000010
#define LINEMEDIAMODE_G3FAX 0x00000020
#define LINEMEDIAMODE_TDD 0x00000040
#define LINEMEDIAMODE_G4FAX 0x00000080
#define LINEMEDIAMODE_DIGITALDATA 0x00000100

#define LINEBEARERMODE_VOICE 0x00000001
#define LINEBEARERMODE_SPEECH 0x00000002
#define LINEBEARERMODE_MULTIUSE 0x00000004
#define LINEBEARERMODE_DATA 0x00000008
#define LINEBEARERMODE_ALTSPEECHDATA 0x00000010
#define LINEBEARERMODE_NONCALLSIGNALING 0x00000020
#define LINEBEARERMODE_PASSTHROUGH 0x00000040
#define LINEBEARERMODE_RESTRICTEDDATA 0x00000080

#define LINEDIGITMODE_PULSE 0x00000001
#define LINEDIGITMODE_DTMF 0x00000002
#define LINEDIGITMODE_DTMFEND 0x00000004

#define LINEGENERATETERM_DONE 0x00000001
#define LINEGENERATETERM_CANCEL 0x00000002

// ---- options of the functions
// --------------------------------------------------------------------
#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x00000001
#define LINEINITIALIZEEXOPTION_USEEVENT 0x00000002
#define LINEINITIALIZEEXOPTION_USECOMPLETIONPORT 0x00000003

#define LINECALLPARAMFLAGS_SECURE 0x00000001
#define LINECALLPARAMFLAGS_IDLE 0x00000002
#define LINECALLPARAMFLAGS_BLOCKID 0x00000004

#define LINEADDRESSMODE_ADDRESSID 0x00000001
#define LINEADDRESSMODE_DIALABLEADDR 0x00000002

#define LINECALLSELECT_LINE 0x00000001
#define LINECALLSELECT_ADDRESS 0x00000002
#define LINECALLSELECT_CALL 0x00000004

#define STRINGFORMAT_ASCII 0x00000001
#define STRINGFORMAT_DBCS 0x00000002
#define STRINGFORMAT_UNICODE 0x00000003
#define STRINGFORMAT_BINARY 0x00000004

// ---- the extended cellular functions' values
// ------------------------------------------------------
#define LINEEQUIPSTATE_MINIMUM 0x00000001  // radio off
#define LINEEQUIPSTATE_RXONLY 0x00000002
#define LINEEQUIPSTATE_TXONLY 0x00000003
#define LINEEQUIPSTATE_NOTXRX 0x00000004
#define LINEEQUIPSTATE_FULL 0x00000005  // radio fully on

#define LINERADIOSUPPORT_OFF 0x00000001
#define LINERADIOSUPPORT_ON 0x00000002
#define LINERADIOSUPPORT_UNKNOWN 0x00000003

#define LINEREGMODE_AUTOMATIC 0x00000001
#define LINEREGMODE_MANUAL 0x00000002
#define LINEREGMODE_MANAUTO 0x00000003

#define LINEREGSTATUS_UNKNOWN 0x00000001
#define LINEREGSTATUS_DENIED 0x00000002
#define LINEREGSTATUS_UNREGISTERED 0x00000003
#define LINEREGSTATUS_ATTEMPTING 0x00000004
#define LINEREGSTATUS_HOME 0x00000005
#define LINEREGSTATUS_ROAM 0x00000006
#define LINEREGSTATUS_DIGITAL 0x00000007
#define LINEREGSTATUS_ANALOG 0x00000008

#define LINEOPFORMAT_NONE 0x00000000
#define LINEOPFORMAT_ALPHASHORT 0x00000001
#define LINEOPFORMAT_ALPHALONG 0x00000002
#define LINEOPFORMAT_NUMERIC 0x00000004

#define LINEOPSTATUS_UNKNOWN 0x00000000
#define LINEOPSTATUS_AVAILABLE 0x00000001
#define LINEOPSTATUS_CURRENT 0x00000002
#define LINEOPSTATUS_FORBIDDEN 0x00000003

#define LINEMUTESTATE_MUTED 0x00000001
#define LINEMUTESTATE_UNMUTED 0x00000002

#define MAX_LENGTH_OPERATOR_LONG 32
#define MAX_LENGTH_OPERATOR_SHORT 16
#define MAX_LENGTH_OPERATOR_NUMERIC 16

// ---- error numbers (negative results, LINE_REPLY parameter 2)
// ------------------------------------
#define LINEERR_ALLOCATED 0x80000001
#define LINEERR_BADDEVICEID 0x80000002
#define LINEERR_BEARERMODEUNAVAIL 0x80000003
#define LINEERR_CALLUNAVAIL 0x80000005
#define LINEERR_INCOMPATIBLEAPIVERSION 0x8000000C
#define LINEERR_INCOMPATIBLEEXTVERSION 0x8000000D
#define LINEERR_INUSE 0x8000000F
#define LINEERR_INVALADDRESS 0x80000010
#define LINEERR_INVALADDRESSID 0x80000011
#define LINEERR_INVALADDRESSMODE 0x80000012
#define LINEERR_INVALAPPHANDLE 0x80000014
#define LINEERR_INVALAPPNAME 0x80000015
#define LINEERR_INVALBEARERMODE 0x80000016
#define LINEERR_INVALCALLHANDLE 0x80000018
#define LINEERR_INVALCALLPARAMS 0x80000019
#define LINEERR_INVALCALLPRIVILEGE 0x8000001A
#define LINEERR_INVALCALLSELECT 0x8000001B
#define LINEERR_INVALCALLSTATE 0x8000001C
#define LINEERR_INVALCOUNTRYCODE 0x80000022
#define LINEERR_INVALDEVICECLASS 0x80000023
#define LINEERR_INVALDIGITMODE 0x80000027
#define LINEERR_INVALDIGITS 0x80000028
#define LINEERR_INVALEXTVERSION 0x80000029
#define LINEERR_INVALLINEHANDLE 0x8000002B
#define LINEERR_INVALLINESTATE 0x8000002C
#define LINEERR_INVALMEDIAMODE 0x8000002F
#define LINEERR_INVALPARAM 0x80000032
#define LINEERR_INVALPOINTER 0x80000035
#define LINEERR_INVALPRIVSELECT 0x80000036
#define LINEERR_INVALRATE 0x80000037
#define LINEERR_INVALTIMEOUT 0x8000003B
#define LINEERR_NODEVICE 0x80000042
#define LINEERR_NODRIVER 0x80000043
// The record given is smaller than the answer needs; dwNeededSize tells how large it must be.
#define LINEERR_STRUCTURETOOSMALL 0x80000044
#define LINEERR_NOREQUEST 0x80000045
#define LINEERR_NOTOWNER 0x80000046
#define LINEERR_NOTREGISTERED 0x80000047
#define LINEERR_OPERATIONFAILED 0x80000048
#define LINEERR_OPERATIONUNAVAIL 0x80000049
#define LINEERR_RATEUNAVAIL 0x8000004A
#define LINEERR_RESOURCEUNAVAIL 0x8000004B
#define LINEERR_REQUESTOVERRUN 0x8000004C
#define LINEERR_TARGETNOTFOUND 0x8000004E
#define LINEERR_TARGETSELF 0x8000004F
#define LINEERR_UNINITIALIZED 0x80000050
#define LINEERR_REINIT 0x80000052

// ---- records
// --------------------------------------------------------------------------------------
struct LINEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;  // 24
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;  // LINEINITIALIZEEXOPTION_USEEVENT
    union {
        TAPI_HANDLE32 hEvent;  // out: the application's message event
        TAPI_HANDLE32 hCompletionPort;
    } Handles;
    DWORD dwCompletionKey;
};
typedef LINEINITIALIZEEXPARAMS* LPLINEINITIALIZEEXPARAMS;

struct LINEMESSAGE {
    DWORD hDevice;  // the line or the call the message is about
    DWORD dwMessageID;
    DWORD dwCallbackInstance;  // as given to lineOpen
    DWORD dwParam1;
    DWORD dwParam2;
    DWORD dwParam3;
};
typedef LINEMESSAGE* LPLINEMESSAGE;

struct LINEEXTENSIONID {
    DWORD dwExtensionID0;
    DWORD dwExtensionID1;
    DWORD dwExtensionID2;
    DWORD dwExtensionID3;
};
typedef LINEEXTENSIONID* LPLINEEXTENSIONID;

struct LINEDIALPARAMS {
    DWORD dwDialPause;
    DWORD dwDialSpeed;
    DWORD dwDigitDuration;
    DWORD dwWaitForDialtone;
};

// What a line device can do; 292 bytes of fixed part, then the line name (UTF-16) and the
// provider text.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwSwitchInfoSize;
    DWORD dwSwitchInfoOffset;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize;  // bytes with the terminating zero
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;  // STRINGFORMAT_UNICODE
    DWORD dwAddressModes;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;  // LINEBEARERMODE_ bits
    DWORD dwMaxRate;      // bits per second
    DWORD dwMediaModes;   // LINEMEDIAMODE_ bits
    DWORD dwGenerateToneModes;
    DWORD dwGenerateToneMaxNumFreq;
    DWORD dwGenerateDigitModes;
    DWORD dwMonitorToneMaxNumFreq;
    DWORD dwMonitorToneMaxNumEntries;
    DWORD dwMonitorDigitModes;
    DWORD dwGatherDigitsMinTimeout;
    DWORD dwGatherDigitsMaxTimeout;
    DWORD dwMedCtlDigitMaxListSize;
    DWORD dwMedCtlMediaMaxListSize;
    DWORD dwMedCtlToneMaxListSize;
    DWORD dwMedCtlCallStateMaxListSize;
    DWORD dwDevCapFlags;
    DWORD dwMaxNumActiveCalls;
    DWORD dwAnswerMode;
    DWORD dwRingModes;
    DWORD dwLineStates;  // LINEDEVSTATE_ bits the device reports
    DWORD dwUUIAcceptSize;
    DWORD dwUUIAnswerSize;
    DWORD dwUUIMakeCallSize;
    DWORD dwUUIDropSize;
    DWORD dwUUISendUserUserInfoSize;
    DWORD dwUUICallInfoSize;
    LINEDIALPARAMS MinDialParams;
    LINEDIALPARAMS MaxDialParams;
    LINEDIALPARAMS DefaultDialParams;
    DWORD dwNumTerminals;
    DWORD dwTerminalCapsSize;
    DWORD dwTerminalCapsOffset;
    DWORD dwTerminalTextEntrySize;
    DWORD dwTerminalTextSize;
    DWORD dwTerminalTextOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwLineFeatures;
    DWORD dwSettableDevStatus;
    DWORD dwDeviceClassesSize;
    DWORD dwDeviceClassesOffset;
    GUID PermanentLineGuid;
    DWORD dwAddressTypes;
    GUID ProtocolGuid;
    DWORD dwAvailableTracking;
};
typedef LINEDEVCAPS* LPLINEDEVCAPS;

// The state of a line device; 88 bytes of fixed part.
struct LINEDEVSTATUS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwNumOpens;
    DWORD dwOpenMediaModes;
    DWORD dwNumActiveCalls;
    DWORD dwNumOnHoldCalls;
    DWORD dwNumOnHoldPendCalls;
    DWORD dwLineFeatures;
    DWORD dwNumCallCompletions;
    DWORD dwRingMode;
    DWORD dwSignalLevel;  // 0 to 65535
    DWORD dwBatteryLevel;
    DWORD dwRoamMode;
    DWORD dwDevStatusFlags;
    DWORD dwTerminalModesSize;
    DWORD dwTerminalModesOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwAvailableMediaModes;
    DWORD dwAppInfoSize;
    DWORD dwAppInfoOffset;
};
typedef LINEDEVSTATUS* LPLINEDEVSTATUS;

#define LINEDEVSTATUSFLAGS_CONNECTED 0x00000001
#define LINEDEVSTATUSFLAGS_MSGWAIT 0x00000002
#define LINEDEVSTATUSFLAGS_INSERVICE 0x00000004
#define LINEDEVSTATUSFLAGS_LOCKED 0x00000008

// What is known of one call; 344 bytes of fixed part, then the party texts (UTF-16).
struct LINECALLINFO {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    HLINE hLine;
    DWORD dwLineDeviceID;
    DWORD dwAddressID;
    DWORD dwBearerMode;
    DWORD dwRate;
    DWORD dwMediaMode;  // LINEMEDIAMODE_INTERACTIVEVOICE for voice calls
    DWORD dwAppSpecific;
    DWORD dwCallID;
    DWORD dwRelatedCallID;
    DWORD dwCallParamFlags;
    DWORD dwCallStates;  // the states the call can enter
    DWORD dwMonitorDigitModes;
    DWORD dwMonitorMediaModes;
    LINEDIALPARAMS DialParams;
    DWORD dwOrigin;  // LINECALLORIGIN_
    DWORD dwReason;
    DWORD dwCompletionID;
    DWORD dwNumOwners;
    DWORD dwNumMonitors;
    DWORD dwCountryCode;
    DWORD dwTrunk;
    DWORD dwCallerIDFlags;   // LINECALLPARTYID_ADDRESS when a caller id is known
    DWORD dwCallerIDSize;    // bytes with the terminating zero; 0 without a caller id
    DWORD dwCallerIDOffset;  // 0 without a caller id
    DWORD dwCallerIDNameSize;
    DWORD dwCallerIDNameOffset;
    DWORD dwCalledIDFlags;
    DWORD dwCalledIDSize;
    DWORD dwCalledIDOffset;
    DWORD dwCalledIDNameSize;
    DWORD dwCalledIDNameOffset;
    DWORD dwConnectedIDFlags;
    DWORD dwConnectedIDSize;
    DWORD dwConnectedIDOffset;
    DWORD dwConnectedIDNameSize;
    DWORD dwConnectedIDNameOffset;
    DWORD dwRedirectionIDFlags;
    DWORD dwRedirectionIDSize;
    DWORD dwRedirectionIDOffset;
    DWORD dwRedirectionIDNameSize;
    DWORD dwRedirectionIDNameOffset;
    DWORD dwRedirectingIDFlags;
    DWORD dwRedirectingIDSize;
    DWORD dwRedirectingIDOffset;
    DWORD dwRedirectingIDNameSize;
    DWORD dwRedirectingIDNameOffset;
    DWORD dwAppNameSize;
    DWORD dwAppNameOffset;
    DWORD dwDisplayableAddressSize;
    DWORD dwDisplayableAddressOffset;
    DWORD dwCalledPartySize;
    DWORD dwCalledPartyOffset;
    DWORD dwCommentSize;
    DWORD dwCommentOffset;
    DWORD dwDisplaySize;
    DWORD dwDisplayOffset;
    DWORD dwUserUserInfoSize;
    DWORD dwUserUserInfoOffset;
    DWORD dwHighLevelCompSize;
    DWORD dwHighLevelCompOffset;
    DWORD dwLowLevelCompSize;
    DWORD dwLowLevelCompOffset;
    DWORD dwChargingInfoSize;
    DWORD dwChargingInfoOffset;
    DWORD dwTerminalModesSize;
    DWORD dwTerminalModesOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwCallTreatment;
    DWORD dwCallDataSize;
    DWORD dwCallDataOffset;
    DWORD dwSendingFlowspecSize;
    DWORD dwSendingFlowspecOffset;
    DWORD dwReceivingFlowspecSize;
    DWORD dwReceivingFlowspecOffset;
    DWORD dwCallerIDAddressType;
    DWORD dwCalledIDAddressType;
    DWORD dwConnectedIDAddressType;
    DWORD dwRedirectionIDAddressType;
    DWORD dwRedirectingIDAddressType;
};
typedef LINECALLINFO* LPLINECALLINFO;

// How lineMakeCall places a call; 180 bytes. Fields not read by the handheld are kept for size.
struct LINECALLPARAMS {
    DWORD dwTotalSize;
    DWORD dwBearerMode;
    DWORD dwMinRate;
    DWORD dwMaxRate;
    DWORD dwMediaMode;  // LINEMEDIAMODE_DATAMODEM places a data call
    DWORD dwCallParamFlags;
    DWORD dwAddressMode;
    DWORD dwAddressID;
    LINEDIALPARAMS DialParams;
    DWORD dwOrigAddressSize;
    DWORD dwOrigAddressOffset;
    DWORD dwDisplayableAddressSize;
    DWORD dwDisplayableAddressOffset;
    DWORD dwCalledPartySize;
    DWORD dwCalledPartyOffset;
    DWORD dwCommentSize;
    DWORD dwCommentOffset;
    DWORD dwUserUserInfoSize;
    DWORD dwUserUserInfoOffset;
    DWORD dwHighLevelCompSize;
    DWORD dwHighLevelCompOffset;
    DWORD dwLowLevelCompSize;
    DWORD dwLowLevelCompOffset;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwPredictiveAutoTransferStates;
    DWORD dwTargetAddressSize;
    DWORD dwTargetAddressOffset;
    DWORD dwSendingFlowspecSize;
    DWORD dwSendingFlowspecOffset;
    DWORD dwReceivingFlowspecSize;
    DWORD dwReceivingFlowspecOffset;
    DWORD dwDeviceClassSize;
    DWORD dwDeviceClassOffset;
    DWORD dwDeviceConfigSize;
    DWORD dwDeviceConfigOffset;
    DWORD dwCallDataSize;
    DWORD dwCallDataOffset;
    DWORD dwNoAnswerTimeout;
    DWORD dwCallingPartyIDSize;
    DWORD dwCallingPartyIDOffset;
    DWORD dwAddressType;
};
typedef LINECALLPARAMS* LPLINECALLPARAMS;

// A variable-length answer of lineGetID; 24 bytes of fixed part. For the device class
// "comm/datamodem" the data (STRINGFORMAT_BINARY) starts with the data port's handle as a 32-bit
// value, followed by four zero bytes and the port's name (UTF-16 with its zero).
struct VARSTRING {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwStringFormat;
    DWORD dwStringSize;
    DWORD dwStringOffset;
};
typedef VARSTRING* LPVARSTRING;

// The radio module's identity texts; 52 bytes of fixed part, then the texts (UTF-16). A text the
// module does not have has size and offset 0.
struct LINEGENERALINFO {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwManufacturerSize;
    DWORD dwManufacturerOffset;
    DWORD dwModelSize;
    DWORD dwModelOffset;
    DWORD dwRevisionSize;
    DWORD dwRevisionOffset;
    DWORD dwSerialNumberSize;
    DWORD dwSerialNumberOffset;
    DWORD dwSubscriberNumberSize;
    DWORD dwSubscriberNumberOffset;
};
typedef LINEGENERALINFO* LPLINEGENERALINFO;

// The network operator; 140 bytes, texts zero-terminated inside their fields.
struct LINEOPERATOR {
    DWORD dwIndex;
    DWORD dwValidFields;  // LINEOPFORMAT_ bits of the names given
    DWORD dwStatus;       // LINEOPSTATUS_
    WCHAR lpszLongName[MAX_LENGTH_OPERATOR_LONG];
    WCHAR lpszShortName[MAX_LENGTH_OPERATOR_SHORT];
    WCHAR lpszNumName[MAX_LENGTH_OPERATOR_NUMERIC];
};
typedef LINEOPERATOR* LPLINEOPERATOR;

static_assert(sizeof(LINEINITIALIZEEXPARAMS) == 24, "LINEINITIALIZEEXPARAMS is 24 bytes");
static_assert(sizeof(LINEMESSAGE) == 24, "LINEMESSAGE is six 32-bit words");
static_assert(sizeof(LINEDEVCAPS) == 292, "LINEDEVCAPS is 292 bytes");
static_assert(sizeof(LINEDEVSTATUS) == 88, "LINEDEVSTATUS is 88 bytes");
static_assert(sizeof(LINECALLINFO) == 344, "LINECALLINFO is 344 bytes");
static_assert(sizeof(LINECALLPARAMS) == 180, "LINECALLPARAMS is 180 bytes");
static_assert(sizeof(VARSTRING) == 24, "VARSTRING is 24 bytes");
static_assert(sizeof(LINEGENERALINFO) == 52, "LINEGENERALINFO is 52 bytes");
static_assert(sizeof(LINEOPERATOR) == 140, "LINEOPERATOR is 140 bytes");

extern "C" {

// ---- the line application
// ------------------------------------------------------------------------ Registers a line
// application. params must ask for LINEINITIALIZEEXOPTION_USEEVENT (other options give
// LINEERR_INVALPARAM) and receives the message event in Handles.hEvent; *apiVersion must be at
// least 0x00020000 and is answered with 0x00020000. *numDevs receives the number of line devices (0
// on a device without a phone module). The event belongs to the application: lineShutdown closes
// it. callback is not used and may be NULL.
LONG lineInitializeEx(LPHLINEAPP lineApp, HINSTANCE instance, LINECALLBACK callback,
                      LPCWSTR friendlyAppName, LPDWORD numDevs, LPDWORD apiVersion,
                      LPLINEINITIALIZEEXPARAMS params);
// Closes the application's lines, forgets its calls and closes its message event.
LONG lineShutdown(HLINEAPP lineApp);
// Takes the oldest waiting message; waits up to timeoutMs (INFINITE allowed) for one.
// LINEERR_OPERATIONFAILED when none came in time.
LONG lineGetMessage(HLINEAPP lineApp, LPLINEMESSAGE message, DWORD timeoutMs);
// Agrees 0x00020000 when it lies within [lowVersion, highVersion], else
// LINEERR_INCOMPATIBLEAPIVERSION; extensionId (may be NULL) is zeroed.
LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion, DWORD highVersion,
                             LPDWORD apiVersion, LPLINEEXTENSIONID extensionId);
LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                    LPLINEDEVCAPS caps);

// ---- lines
// ----------------------------------------------------------------------------------------- Opens a
// line device. privileges: LINECALLPRIVILEGE_NONE (only its own outgoing calls), or MONITOR and/or
// OWNER (every call of the device; OWNER takes ownership of incoming calls whose media mode is in
// mediaModes). callbackInstance comes back in every message about the line.
LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, LPHLINE line, DWORD apiVersion, DWORD extVersion,
              DWORD callbackInstance, DWORD privileges, DWORD mediaModes,
              const LINECALLPARAMS* callParams);
LONG lineClose(HLINE line);
// Which LINE_LINEDEVSTATE messages the line receives (all until this is called).
LONG lineSetStatusMessages(HLINE line, DWORD lineStates, DWORD addressStates);
// Signal level, number of calls and service flags of the line's device.
LONG lineGetLineDevStatus(HLINE line, LPLINEDEVSTATUS status);
// The device of a line or call for a device class. Offered: "comm/datamodem" with
// LINECALLSELECT_CALL on a connected call (line may be 0): the call's data port, opened for the
// caller as a serial port (see ce/comm.h) and closed by the caller with CloseHandle.
LONG lineGetID(HLINE line, DWORD addressId, HCALL call, DWORD select, LPVARSTRING deviceId,
               LPCWSTR deviceClass);

// ---- calls
// ----------------------------------------------------------------------------------------- Places
// a call (asynchronous). callParams may be NULL (a voice call); with LINEMEDIAMODE_DATAMODEM it
// places a data call.
LONG lineMakeCall(HLINE line, LPHCALL call, LPCWSTR destAddress, DWORD countryCode,
                  const LINECALLPARAMS* callParams);
LONG lineAnswer(HCALL call, LPCSTR userUserInfo, DWORD size);
LONG lineHold(HCALL call);
LONG lineUnhold(HCALL call);
LONG lineSwapHold(HCALL activeCall, HCALL heldCall);
LONG lineDrop(HCALL call, LPCSTR userUserInfo, DWORD size);
// Sends an offering call on to another number (asynchronous); the call ends here.
LONG lineRedirect(HCALL call, LPCWSTR destAddress, DWORD countryCode);
// Transfers a connected call to another number (asynchronous); the call ends here.
LONG lineBlindTransfer(HCALL call, LPCWSTR destAddress, DWORD countryCode);
// Sends touch-tones on a connected call: 0 at once, LINE_GENERATE (done) when they are sent.
LONG lineGenerateDigits(HCALL call, DWORD digitMode, LPCWSTR digits, DWORD duration);
// Digits the remote side sends arrive as LINE_MONITORDIGITS while the modes are set (0 stops).
LONG lineMonitorDigits(HCALL call, DWORD digitModes);
LONG lineSetCallPrivilege(HCALL call, DWORD privilege);
// The caller no longer sees the call; it goes on for everyone else.
LONG lineDeallocateCall(HCALL call);
LONG lineGetCallInfo(HCALL call, LPLINECALLINFO callInfo);

// ---- the extended cellular functions
// -------------------------------------------------------------
LONG lineGetEquipmentState(HLINE line, LPDWORD equipState, LPDWORD radioSupport);
// Asynchronous; the change is announced with LINE_DEVSPECIFIC LINE_EQUIPSTATECHANGE.
LONG lineSetEquipmentState(HLINE line, DWORD equipState);
LONG lineGetRegisterStatus(HLINE line, LPDWORD registerStatus);
// Asynchronous; changes are announced with LINE_DEVSPECIFIC LINE_REGISTERSTATE.
LONG lineRegister(HLINE line, DWORD registerMode, LPCWSTR operatorName, DWORD operatorFormat);
LONG lineUnregister(HLINE line);
// The operator the device is registered with; LINEERR_OPERATIONFAILED while not registered.
LONG lineGetCurrentOperator(HLINE line, LPLINEOPERATOR lineOperator);
LONG lineGetGeneralInfo(HLINE line, LPLINEGENERALINFO generalInfo);
LONG lineGetMuteState(HLINE line, LPDWORD muteState);
// Asynchronous; LINEMUTESTATE_MUTED or LINEMUTESTATE_UNMUTED.
LONG lineSetMuteState(HLINE line, DWORD muteState);

}  // extern "C"
