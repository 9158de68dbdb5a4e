// The install layout: the list in the repository's data folder (data/install/layout.txt) of
// what an installation lays into a device and where, read and checked line by line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace handheld {

// A file the layout names: its host path and whether the build makes it (a missing one is then
// a build to run) or the repository holds it.
struct LayoutSource {
    std::filesystem::path path;
    bool built = false;
};

// A program laid as folder\name: the first of its sources that exists.
struct LayoutProgram {
    std::vector<LayoutSource> sources;
    std::string name;
    std::u16string folder;  // device folder
    bool required = true;
};

// The files of a folder whose names start with prefix and end with extension.
struct LayoutFiles {
    LayoutSource source;
    std::string prefix;
    std::string extension;
    std::u16string folder;
};

// An artwork set, laid whole as the folder folder\name.
struct LayoutArtwork {
    LayoutSource source;
    std::string name;
    std::u16string folder;
};

struct InstallLayout {
    std::vector<LayoutProgram> programs;
    std::vector<LayoutSource> needed;  // files the programs open by name
    std::vector<LayoutFiles> files;
    std::vector<LayoutArtwork> artwork;  // all in one device folder
    LayoutSource keys;
};

// The layout's place in the repository's data folder.
std::filesystem::path InstallLayoutFile(const std::filesystem::path& data);

// Reads the layout, resolving build: sources against build and data: sources against data.
// False with "<file>:<line>: <what is wrong>" when the list cannot be used: an unknown entry, a
// field missing, a source outside its folder, a device folder that is not absolute, a pattern
// without exactly one "*", no keys or two, no Primset, no artwork set or sets in two folders.
bool ReadInstallLayout(const std::filesystem::path& file, const std::filesystem::path& build,
                       const std::filesystem::path& data, InstallLayout& layout,
                       std::string& error);

// The device name of Primset, which the installer runs from its folder once all is laid.
inline constexpr const char* kPrimsetName = "Primset.exe";

}  // namespace handheld
