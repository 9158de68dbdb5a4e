// The menu document: the 116804-byte record that the monitor builds and writes to "shell.dat"
// and that `main`, the grid library and the Today item read. The file is the byte image of the
// record (little-endian, no header), so the structs below are laid out without any padding and
// every offset is checked at compile time. Also the group kinds, command identifiers and service
// states, and the two file helpers CFG_LoadShell / CFG_SaveShell.
#pragma once

#include <ce/types.h>

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little,
              "shell.dat is the little-endian image of the record");

// ---- limits ---------------------------------------------------------------------------------
inline constexpr int SHELL_MAX_GROUPS = 10;
inline constexpr int SHELL_MAX_ITEMS = 19;
inline constexpr int SHELL_TITLE_CHARS = 26;     // 25 characters and the terminating zero
inline constexpr int SHELL_ADDRESS_CHARS = 260;  // device key name, zero-terminated

// ---- group kinds (ShellGroup::kind) -----------------------------------------------------------
inline constexpr DWORD GROUP_MENU = 129;       // one of the fixed menu groups
inline constexpr DWORD GROUP_HANDSFREE = 130;  // hands-free but no audio sink
inline constexpr DWORD GROUP_STEREO = 131;     // offers an audio sink
inline constexpr DWORD GROUP_NO_DEVICE = 132;  // placeholder when no audio device is paired

// ---- command identifiers (ShellItem::commandId) -----------------------------------------------
inline constexpr DWORD ID_ITEM_BT_ON = 66;
inline constexpr DWORD ID_ITEM_BT_OFF = 67;
inline constexpr DWORD ID_ITEM_BT_MANAGER = 68;
inline constexpr DWORD ID_SUBITEM_UNSUPPORTED = 69;
inline constexpr DWORD ID_SUBITEM_TOGGLE_MONO = 70;
inline constexpr DWORD ID_SUBITEM_TOGGLE_A2DP = 71;
inline constexpr DWORD ID_ITEM_SETTING_FIRST = 74;  // 74 + n toggles settings byte n
inline constexpr DWORD ID_ITEM_SETTING_LAST = 87;
inline constexpr DWORD ID_ITEM_HELP = 94;
inline constexpr DWORD ID_ITEM_ABOUT = 95;

// The settings identifiers are (n + 10) with bit 0x40 set, which is 74 + n for n in 0..13.
constexpr DWORD SettingCommandId(int n) {
    return static_cast<DWORD>(n + 10) | 0x40;
}
static_assert(SettingCommandId(0) == ID_ITEM_SETTING_FIRST);
static_assert(SettingCommandId(13) == ID_ITEM_SETTING_LAST);

// ---- service states (ShellItem::serviceState) -------------------------------------------------
inline constexpr DWORD SERVICE_ACTIVE = 2;
inline constexpr DWORD SERVICE_IDLE = 3;
inline constexpr DWORD SERVICE_DISABLED = 4;

// ---- records ----------------------------------------------------------------------------------
struct ShellItem {
    BYTE icon;                       // picture index in the grid's artwork list
    BYTE state;                      // 0 = off, 1 = on: which picture pair is drawn
    BYTE reserved1[2];               // zero
    WCHAR title[SHELL_TITLE_CHARS];  // at most 25 characters, zero-terminated, rest zero
    DWORD commandId;                 // one of the ID_ values above
    DWORD serviceState;              // 0 for menu items, else SERVICE_ACTIVE/IDLE/DISABLED
    BYTE reserved2[520];             // zero
};

struct ShellGroup {
    BYTE itemCount;                      // items in use, 0..19
    BYTE icon;                           // picture index of the group
    BYTE reserved1[2];                   // zero
    WCHAR title[SHELL_TITLE_CHARS];      // at most 25 characters, zero-terminated
    ShellItem items[SHELL_MAX_ITEMS];    // unused items are zero
    DWORD kind;                          // GROUP_ value, or 0 for a device without audio
    DWORD inRange;                       // 1 when the device answered the range probe
    WCHAR address[SHELL_ADDRESS_CHARS];  // device key name (12 hex digits) or empty
};

struct ShellDocument {
    BYTE groupCount;                      // groups in use, 0..10
    BYTE reserved[3];                     // zero
    ShellGroup groups[SHELL_MAX_GROUPS];  // unused groups are zero
};

inline constexpr size_t SHELL_ITEM_SIZE = 584;
inline constexpr size_t SHELL_GROUP_SIZE = 11680;
inline constexpr size_t SHELL_DOCUMENT_SIZE = 116804;

static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(ShellItem) == SHELL_ITEM_SIZE);
static_assert(offsetof(ShellItem, icon) == 0);
static_assert(offsetof(ShellItem, state) == 1);
static_assert(offsetof(ShellItem, reserved1) == 2);
static_assert(offsetof(ShellItem, title) == 4);
static_assert(offsetof(ShellItem, commandId) == 56);
static_assert(offsetof(ShellItem, serviceState) == 60);
static_assert(offsetof(ShellItem, reserved2) == 64);

static_assert(sizeof(ShellGroup) == SHELL_GROUP_SIZE);
static_assert(offsetof(ShellGroup, itemCount) == 0);
static_assert(offsetof(ShellGroup, icon) == 1);
static_assert(offsetof(ShellGroup, reserved1) == 2);
static_assert(offsetof(ShellGroup, title) == 4);
static_assert(offsetof(ShellGroup, items) == 56);
static_assert(offsetof(ShellGroup, kind) == 11152);
static_assert(offsetof(ShellGroup, inRange) == 11156);
static_assert(offsetof(ShellGroup, address) == 11160);

static_assert(sizeof(ShellDocument) == SHELL_DOCUMENT_SIZE);
static_assert(offsetof(ShellDocument, groupCount) == 0);
static_assert(offsetof(ShellDocument, reserved) == 1);
static_assert(offsetof(ShellDocument, groups) == 4);

// ---- text fields ------------------------------------------------------------------------------
// Store text in a title field (cut to its first 25 characters) or the address field (cut to 259
// characters); the rest of the field is zero-filled, so it always stays zero-terminated. A null
// text clears the field.
void SetShellTitle(WCHAR (&title)[SHELL_TITLE_CHARS], const WCHAR* text);
void SetShellAddress(WCHAR (&address)[SHELL_ADDRESS_CHARS], const WCHAR* text);

// ---- file helpers -----------------------------------------------------------------------------
// Reads the whole document from path into buffer and returns 1 when the file holds exactly
// 116804 bytes. A missing file, or one of any other length, is replaced on disk by buffer as
// the caller passed it (callers zero-fill it first: the default shell is an empty document)
// and the result of that save is returned; buffer is then left unchanged.
int CFG_LoadShell(const WCHAR* path, ShellDocument* buffer);

// Writes the 116804 bytes of buffer to path; 1 on success, 0 when the file cannot be written.
// The bytes go to a temporary file in the same folder that is then renamed over path, so a
// reader never finds a short document.
int CFG_SaveShell(const WCHAR* path, const ShellDocument* buffer);
