// The file browser's filter rule: a file passes when its last four characters, in reverse
// order, occur anywhere in the filter text ("exe.|knl." lists .exe and .lnk files), or when the
// filter is exactly "*.". Letters compare with case. A name shorter than four characters passes
// when its whole reversed name occurs in the filter.
#pragma once

#include <ce/types.h>

bool PassesFilter(const WCHAR* name, const WCHAR* filter);
