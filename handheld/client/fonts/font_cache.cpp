// Shared FontInstances by face file, size and weight.
#include "fonts/font_cache.h"

#include <ce/wstring.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace ce::fonts {
namespace {
// Turns a LOGFONTW into a shared FontInstance. The name and style are first resolved to a face
// file, and that file, not the name, goes into the map key, so two names that fall back to one
// face share glyphs. The mutex stays held while an instance is opened, so two threads cannot open
// the same key twice.
constexpr int kMaxFontHeight = 512;
constexpr size_t kMaxInstances = 64;
}  // namespace

std::shared_ptr<FontInstance> FontFor(const LOGFONTW& font) {
    // A face name that fills the array may have no terminator, so the scan also stops at
    // LF_FACESIZE.
    size_t length = 0;
    while (length < LF_FACESIZE && font.lfFaceName[length] != 0) ++length;
    std::string family = ce::ToUtf8(std::u16string_view(font.lfFaceName, length));
    bool bold = font.lfWeight >= FW_SEMIBOLD;
    bool italic = font.lfItalic != 0;
    FaceFile face;
    if (!ResolveFace(family, bold, italic, face)) return nullptr;
    bool embolden = bold && !face.bold;
    // Zero becomes -12, a character height; the sign must survive because Open reads positive
    // values as cell heights.
    int height = font.lfHeight == 0 ? -kDefaultFontHeight : font.lfHeight;
    height = std::clamp(height, -kMaxFontHeight, kMaxFontHeight);

    using Key = std::tuple<std::string, int, int, bool>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<FontInstance>> instances;
    Key key{face.path, face.index, height, embolden};
    std::lock_guard<std::mutex> guard(lock);
    auto it = instances.find(key);
    if (it != instances.end()) return it->second;
    std::shared_ptr<FontInstance> instance = FontInstance::Open(face, height, embolden);
    // Programs use a handful of fonts; a flood of sizes is served without being kept.
    if (instance && instances.size() < kMaxInstances) instances.emplace(key, instance);
    return instance;
}

}  // namespace ce::fonts
