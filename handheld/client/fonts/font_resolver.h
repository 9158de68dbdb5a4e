// Finds the font file for a face name through fontconfig. Names the handheld does not have
// (such as "Tahoma") fall back to an installed sans-serif face.
#pragma once

#include <string>

namespace ce::fonts {

struct FaceFile {
    std::string path;   // host path of the font file
    int index = 0;      // face index inside the file
    bool bold = false;  // the file's face is already bold
    bool italic = false;
};

// family is UTF-8 and may be empty. False only when no scalable font is installed at all.
bool ResolveFace(const std::string& family, bool bold, bool italic, FaceFile& out);

}  // namespace ce::fonts
