// What the Today item's buttons do: the maker's web page, starting `main`, opening and closing
// a device group, and the stereo and mono switches of a device's services.
#pragma once

#include <ce/types.h>

// Carries out the action of button b (first making it the focused button); called by a
// release over button b and by the Today screen's action key with the focused button.
void RunButtonAction(int b);

// The registry value (REG_SZ, under the product key) that names the maker's support web page,
// and the page opened when it is missing.
inline constexpr WCHAR SUPPORT_ADDRESS_VALUE[] = u"SupportAddress";
inline constexpr WCHAR DEFAULT_SUPPORT_ADDRESS[] = u"http://www.kavrel.com/support/sonvane";
