// The extended cellular functions: the radio's equipment state, network registration, the
// current operator, the module's identity texts and the microphone's mute state.
#include <ce/tapi.h>

#include <cstring>
#include <string>

#include "phone/line_records.h"
#include "phone/modem_link.h"

using namespace ce::phone;

// Answers questions about the radio and passes settings on to it, each call being one request to
// the modem with nothing remembered in this process. Getters refuse a null result pointer before
// asking, and write to the caller only when the result is 0. Small answers come back as numbers
// through AskLine; the operator and identity texts come as whole records through AskModem, where a
// missing answer becomes LINEERR_NODRIVER and the modem's own error is returned as it is.
extern "C" LONG lineGetEquipmentState(HLINE line, LPDWORD equipState, LPDWORD radioSupport) {
    if (equipState == nullptr || radioSupport == nullptr) {
        return static_cast<LONG>(LINEERR_INVALPOINTER);
    }
    proto::PhoneValues values{};
    LONG result = AskLine<proto::MessageId::LineGetEquipmentState>(Ref(line), &values);
    if (result == 0) {
        *equipState = values.values[0];
        *radioSupport = values.values[1];
    }
    return result;
}

// The state is not checked against known values here, so the result is whatever the request
// returns.
extern "C" LONG lineSetEquipmentState(HLINE line, DWORD equipState) {
    return AskLine<proto::MessageId::LineSetEquipmentState>(RefValue(line, equipState));
}

extern "C" LONG lineGetRegisterStatus(HLINE line, LPDWORD registerStatus) {
    if (registerStatus == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::PhoneValues values{};
    LONG result = AskLine<proto::MessageId::LineGetRegisterStatus>(Ref(line), &values);
    // On an error the caller's variable keeps its old value, so the result must be looked at
    // first.
    if (result == 0) *registerStatus = values.values[0];
    return result;
}

// The operator to register with is the network's choice on the handheld: only automatic
// registration is carried out, whatever name is given.
extern "C" LONG lineRegister(HLINE line, DWORD registerMode, LPCWSTR, DWORD) {
    // The mode is sent unchanged; the operator name and its format are dropped here.
    return AskLine<proto::MessageId::LineRegister>(RefValue(line, registerMode));
}

extern "C" LONG lineUnregister(HLINE line) {
    return AskLine<proto::MessageId::LineUnregister>(Ref(line));
}

extern "C" LONG lineGetCurrentOperator(HLINE line, LPLINEOPERATOR lineOperator) {
    if (lineOperator == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineOperator answer{};
    // False means no usable answer came, so answer.result cannot be relied on and is not read.
    if (!AskModem<proto::MessageId::LineGetCurrentOperator>(Ref(line), answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    // The zeros matter: they end the copied name and blank the fields that are not filled.
    LINEOPERATOR record{};
    // Tells the program that only the long name is valid, not the short or numeric forms.
    record.dwValidFields = LINEOPFORMAT_ALPHALONG;
    record.dwStatus = LINEOPSTATUS_CURRENT;
    // The name keeps room for its terminating zero.
    std::u16string name = proto::GetText(answer.longName).substr(0, MAX_LENGTH_OPERATOR_LONG - 1);
    // memcpy counts bytes: a name of 8 characters copies 16. The zero after it comes from the
    // cleared record.
    std::memcpy(record.lpszLongName, name.data(), name.size() * sizeof(WCHAR));
    *lineOperator = record;
    return 0;
}

extern "C" LONG lineGetGeneralInfo(HLINE line, LPLINEGENERALINFO generalInfo) {
    if (generalInfo == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineIdentity answer{};
    if (!AskModem<proto::MessageId::LineGetGeneralInfo>(Ref(line), answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    // The order must match the fields below, which pick these texts by index; swapping two here
    // would put, say, the model under the manufacturer.
    const std::u16string texts[] = {proto::GetText(answer.manufacturer),
                                    proto::GetText(answer.model), proto::GetText(answer.revision),
                                    proto::GetText(answer.serialNumber),
                                    proto::GetText(answer.subscriberNumber)};
    const RecordText fields[] = {
        {offsetof(LINEGENERALINFO, dwManufacturerSize), texts[0]},
        {offsetof(LINEGENERALINFO, dwModelSize), texts[1]},
        {offsetof(LINEGENERALINFO, dwRevisionSize), texts[2]},
        {offsetof(LINEGENERALINFO, dwSerialNumberSize), texts[3]},
        {offsetof(LINEGENERALINFO, dwSubscriberNumberSize), texts[4]},
    };
    // Has no values of its own to report; all the information is in the texts.
    LINEGENERALINFO fixed{};
    // Passes kLeaveTextsOut where lineGetCallInfo passes kRefuse, so the two treat a record too
    // short for its texts differently.
    return WriteRecord(generalInfo, &fixed, sizeof fixed, fields, WhenShort::kLeaveTextsOut);
}

// Asks the modem each time, so the answer does not depend on an earlier lineSetMuteState from this
// process.
extern "C" LONG lineGetMuteState(HLINE line, LPDWORD muteState) {
    if (muteState == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::PhoneValues values{};
    LONG result = AskLine<proto::MessageId::LineGetMuteState>(Ref(line), &values);
    if (result == 0) *muteState = values.values[0];
    return result;
}

extern "C" LONG lineSetMuteState(HLINE line, DWORD muteState) {
    return AskLine<proto::MessageId::LineSetMuteState>(RefValue(line, muteState));
}
