// Laying files into a device so that an interrupted install leaves nothing half-written: every
// file is written under a temporary name next to its place and renamed over it, every folder is
// filled under a temporary name and swapped in whole. Running the install again removes the
// temporary leftovers and lays everything anew.
#pragma once

#include <filesystem>
#include <string>

namespace handheld {

// The suffix of files and folders still being written.
inline constexpr const char* kLayingSuffix = ".installing";

// Copies source over target (a file or nothing), keeping the source's permission bits (an
// executable stays executable). The target is always either the old or the new file.
bool LayFile(const std::filesystem::path& source, const std::filesystem::path& target,
             std::string& error);

// Replaces the folder target by a copy of the regular files of the folder source. Until the
// copy is complete the old target stays as it was.
bool LayFolder(const std::filesystem::path& source, const std::filesystem::path& target,
               std::string& error);

// Removes what an interrupted install left in folder: entries whose names end in the suffix.
void RemoveLayingLeftovers(const std::filesystem::path& folder);

}  // namespace handheld
