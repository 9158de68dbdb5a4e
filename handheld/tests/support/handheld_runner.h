// Running the built `handheld` command from tests, as a user or a script would: the command
// line is quoted for the shell, both outputs are collected in scratch files, and the exit code
// comes back with them. The test programs of the command's areas share it.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace handheldtest {

inline const std::string kHandheldBinary = SONVANE_BINARY_DIR "/handheld/cli/handheld";

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// One word for the shell, whatever characters it holds.
inline std::string Quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs [environment] handheld --root ROOT words..., keeping its outputs in `scratch`.
inline Result RunHandheld(const std::filesystem::path& root, const std::filesystem::path& scratch,
                          const std::vector<std::string>& words,
                          const std::string& environment = {}) {
    std::string command =
        environment + " " + Quote(kHandheldBinary) + " --root " + Quote(root.string());
    for (const auto& word : words) command += " " + Quote(word);
    const std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    Result result;
    const int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

}  // namespace handheldtest
