// Which parameters of the platform's messages point at data in the sender's address space. The
// server never hands such a pointer to another process (server/message_router.cpp), and libce
// copies the data of the few messages that can travel (client/window/carried_messages.h).
#pragma once

#include "protocol/catalogue.h"

#include <ce/controls.h>
#include <ce/window.h>

#include <cstdint>

namespace proto {

enum PointerParameter : uint32_t { kNoPointer = 0, kWParamPoints = 1, kLParamPoints = 2 };

// The pointer parameters of msg. Messages from WM_USER up belong to the window's class: only
// the tree view's are known (treeView: the target is one), every other number passes as is.
constexpr uint32_t PointerParameters(uint32_t msg, bool treeView) {
    switch (msg) {
        case WM_CREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_SETTINGCHANGE:  // the name of the changed section, or 0
        case WM_COPYDATA:
        case WM_NOTIFY:
        case WM_HELP:
        case EM_REPLACESEL:
            return kLParamPoints;
        case EM_GETSEL:  // where to store the start and the end, either may be 0
            return kWParamPoints | kLParamPoints;
        case TVM_INSERTITEMW:
        case TVM_GETITEMRECT:
        case TVM_HITTEST:
        case TVM_GETITEMW:
        case TVM_SETITEMW:
            return treeView ? kLParamPoints : kNoPointer;
        default:
            return kNoPointer;
    }
}

// Whether the message, with these parameters, points at the sender's data (a null pointer
// points at nothing).
constexpr bool PointsAtData(uint32_t msg, int64_t wParam, int64_t lParam, bool treeView) {
    uint32_t pointers = PointerParameters(msg, treeView);
    return ((pointers & kWParamPoints) != 0 && wParam != 0) ||
           ((pointers & kLParamPoints) != 0 && lParam != 0);
}

// The one message each kind of carried data belongs to: any other pairing would hand the
// receiver a copy shaped unlike what its procedure reads.
constexpr bool CarryFits(uint32_t carry, uint32_t msg) {
    return (carry == kCarryText && msg == WM_SETTEXT) ||
           (carry == kCarryTextBuffer && msg == WM_GETTEXT) ||
           (carry == kCarryCopyData && msg == WM_COPYDATA);
}

// The characters of a WM_GETTEXT buffer of wParam characters that travel: the receiver fills a
// buffer of this size, and its text (terminator excluded) comes back in at most one less.
constexpr uint32_t CarriedBufferChars(int64_t wParam) {
    constexpr int64_t kMost = kMaxCarriedBytes / sizeof(char16_t);
    return static_cast<uint32_t>(wParam <= 0 ? 0 : wParam < kMost ? wParam : kMost);
}

}  // namespace proto
