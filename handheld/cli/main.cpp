// The `handheld` command: global options, the subcommand table and dispatch.
#include "command.h"

#include <ce/handheld.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace handheld {
namespace {

struct Command {
    std::string usage;
    CommandFunction run;
};

std::map<std::string, Command>& Table() {
    static std::map<std::string, Command> table;
    return table;
}

int Usage() {
    std::fprintf(stderr, "usage: handheld [--root DIR] COMMAND ...\n");
    for (const auto& [name, command] : Table()) {
        std::fprintf(stderr, "  handheld %s %s\n", name.c_str(), command.usage.c_str());
    }
    return 2;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFunction run) {
    Table()[name] = Command{usage, run};
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "handheld: %s\n", message.c_str());
    return 2;
}

bool TakeOption(CommandArgs& args, const std::string& flag, std::string& value) {
    auto& w = args.words;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == flag) {
            if (i + 1 >= w.size()) return false;
            value = w[i + 1];
            w.erase(w.begin() + i, w.begin() + i + 2);
            return true;
        }
    }
    return true;
}

bool TakeFlag(CommandArgs& args, const std::string& flag) {
    auto& w = args.words;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == flag) {
            w.erase(w.begin() + i);
            return true;
        }
    }
    return false;
}

bool ParseUnsigned(const std::string& text, uint32_t max, uint32_t& value) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n > max) {
        return false;
    }
    value = static_cast<uint32_t>(n);
    return true;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return !file.bad();
}

}  // namespace handheld

int main(int argc, char** argv) {
    using namespace handheld;
    CommandArgs args;
    for (int i = 1; i < argc; ++i) args.words.emplace_back(argv[i]);
    // --root may stand anywhere on the line, so that every subcommand takes it.
    std::string root;
    if (!TakeOption(args, "--root", root)) return Fail("--root needs a folder");
    if (!root.empty()) ce::SetDeviceRoot(root);
    if (args.words.empty()) return Usage();

    auto& table = Table();
    std::string name = args.words[0];
    size_t used = 1;
    if (args.words.size() > 1 && table.count(name + " " + args.words[1])) {
        name += " " + args.words[1];
        used = 2;
    }
    auto it = table.find(name);
    if (it == table.end()) {
        std::fprintf(stderr, "handheld: unknown command '%s'\n", name.c_str());
        return Usage();
    }
    args.words.erase(args.words.begin(), args.words.begin() + used);
    return it->second.run(args);
}
