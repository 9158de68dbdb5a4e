// Reading ".reg" text into a list of registry changes, without touching the registry. The
// import applies the list in one transaction once the whole text has been read.
#pragma once

#include <ce/types.h>

#include <string>
#include <vector>

namespace ce::registry {

struct RegTextChange {
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue };
    Kind kind = kCreateKey;
    int line = 0;                     // the text's line where the change stands, from 1
    int root = 0;                     // kCreateKey/kDeleteKey: root index 0..3
    std::vector<std::u16string> key;  // kCreateKey/kDeleteKey: names below the root
    std::u16string valueName;         // kSetValue/kDeleteValue; empty for the default value
    DWORD type = 0;                   // kSetValue
    std::vector<BYTE> data;           // kSetValue
};

// Reads the bytes of a ".reg" file (see registry_text_decoding.h for its encodings). False with
// "line N: ..." in error at the first line that does not read, naming what stands there.
bool ParseRegText(const std::string& bytes, std::vector<RegTextChange>& changes,
                  std::string& error);

}  // namespace ce::registry
