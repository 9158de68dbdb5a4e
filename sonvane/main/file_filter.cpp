// The filter rule of the file browser.
#include "file_filter.h"

#include <string>
#include <string_view>
#include <utility>

// Compares a name's ending, turned round, with a filter whose extensions are written backwards, so
// "setup.exe" yields "exe." and passes "exe.|knl.".
bool PassesFilter(const WCHAR* name, const WCHAR* filter) {
    if (name == nullptr || filter == nullptr) return false;
    std::u16string_view filterText(filter);
    if (filterText == u"*.") return true;
    std::u16string_view nameText(name);
    // An empty search text is found in every string, so an empty name has to be refused here.
    if (nameText.empty()) return false;
    const size_t take = nameText.size() < 4 ? nameText.size() : 4;
    std::u16string reversed(nameText.substr(nameText.size() - take));
    for (size_t i = 0; i < take / 2; ++i) std::swap(reversed[i], reversed[take - 1 - i]);
    return filterText.find(reversed) != std::u16string_view::npos;
}
