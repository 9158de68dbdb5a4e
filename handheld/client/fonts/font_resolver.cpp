// Face lookup through fontconfig, cached per name, weight and slant.
#include "fonts/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <unistd.h>
#include <map>
#include <mutex>
#include <tuple>

namespace ce::fonts {
namespace {

// Maps a family name, weight and slant to a font file. One mutex is held across the cache lookup,
// the fontconfig match and the probe of the fallback files, so MatchWithFontconfig relies on its
// caller for locking. Successful answers, fallbacks included, are cached for the life of the
// process, while a failure is not cached and is tried afresh by the next call.
std::mutex g_lock;  // fontconfig calls and the cache

// Used when fontconfig cannot answer at all (no configuration in a bare container).
constexpr const char* kFallbackFonts[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

bool MatchWithFontconfig(const std::string& family, bool bold, bool italic, FaceFile& out) {
    // Runs once; a failed start is remembered too, and later calls go straight to the fallback
    // files.
    static bool initialised = FcInit() == FcTrue;
    if (!initialised) return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // Families are tried in the order added, so this one serves names that are not installed and
    // is the only one when family is empty.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // The string belongs to match, so it is copied before match is destroyed.
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        // This describes the file found, not the request; FontFor compares the two to decide
        // whether to embolden.
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

bool ResolveFace(const std::string& family, bool bold, bool italic, FaceFile& out) {
    using Key = std::tuple<std::string, bool, bool>;
    static std::map<Key, FaceFile> cache;
    std::lock_guard<std::mutex> guard(g_lock);
    Key key{family, bold, italic};
    auto it = cache.find(key);
    if (it != cache.end()) {
        out = it->second;
        return true;
    }
    FaceFile face;
    if (!MatchWithFontconfig(family, bold, italic, face)) {
        bool found = false;
        for (const auto& files : kFallbackFonts) {
            const char* path = files[bold ? 1 : 0];
            if (access(path, R_OK) == 0) {
                face.path = path;
                face.bold = bold;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    cache.emplace(key, face);
    out = face;
    return true;
}

}  // namespace ce::fonts
