// RegExportText: the whole registry as REGEDIT4 text. Values that would not come back
// unchanged from their text form (a REG_SZ without its terminating zero, with a control
// character or with an unpaired surrogate; a REG_DWORD of another size than 4) are written
// as hex(N): bytes, so that export followed by import keeps every type and byte.
#include "registry/registry_store.h"

#include <ce/registry.h>
#include <ce/registry_text.h>
#include <ce/wstring.h>

#include <cstdio>

namespace ce {
namespace {

using ce::registry::ValueRecord;

constexpr size_t kBytesPerLine = 24;

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The value as REG_SZ text, or false when the text form would not give back the same bytes.
bool AsPlainText(const std::vector<BYTE>& data, std::string& out) {
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    std::u16string text(data.size() / 2 - 1, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (text[i] < 0x20) return false;  // also any zero before the end
    }
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
    return ce::TryToUtf8(text, out);
}

std::string HexBytes(const std::string& prefix, const std::vector<BYTE>& data) {
    std::string out = prefix;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += byte;
        if (i + 1 < data.size()) {
            out += ',';
            if ((i + 1) % kBytesPerLine == 0) out += "\\\n  ";
        }
    }
    return out;
}

std::string ValueLine(const ValueRecord& value) {
    std::string name;
    if (value.name.empty()) {
        name = "@";
    } else {
        // Stored names never hold unpaired surrogates, so this conversion is exact.
        name = "\"" + Escape(ce::ToUtf8(value.name)) + "\"";
    }
    std::string text;
    if (value.type == REG_SZ && AsPlainText(value.data, text))
        return name + "=\"" + Escape(text) + "\"";
    if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                       (static_cast<DWORD>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", number);
        return name + "=dword:" + digits;
    }
    if (value.type == REG_BINARY) return HexBytes(name + "=hex:", value.data);
    char type[24];
    std::snprintf(type, sizeof type, "=hex(%x):", value.type);
    return HexBytes(name + type, value.data);
}

}  // namespace

std::string RegExportText() {
    std::string out = "REGEDIT4\n";
    LONG error = ce::registry::WithStore([&](ce::registry::Session& session) -> LONG {
        // One read transaction, so the text is a consistent picture while others write.
        LONG begun = session.BeginRead();
        if (begun != ERROR_SUCCESS) return begun;
        LONG result = session.ForEachKey(
            [&](const std::u16string& path, const std::vector<ValueRecord>& values) {
                out += "\n[" + ce::ToUtf8(path) + "]\n";
                for (const ValueRecord& value : values) out += ValueLine(value) + "\n";
            });
        session.Rollback();
        return result;
    });
    return error == ERROR_SUCCESS ? out : std::string();
}

}  // namespace ce
