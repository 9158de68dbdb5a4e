// The program entry of every device program: main() calls the program's WinMain with the
// program's instance, the arguments joined into one UTF-16 command line, and SW_SHOW, reports
// what it returned to the device server and ends the process with it, other threads and all.
#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/threads.h>
#include <ce/wstring.h>

#include <string>

namespace {

constexpr int kShow = 5;  // SW_SHOW

// Arguments are joined with single spaces; one that holds a space or is empty is quoted so that
// the program can split the line again.
std::u16string CommandLine(int argc, char** argv) {
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += u' ';
        std::u16string argument = ce::FromUtf8(argv[i]);
        bool quote = argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
        if (quote) line += u'"';
        line += argument;
        if (quote) line += u'"';
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string line = CommandLine(argc, argv);
    ce::EndWithTheServer();
    int code = WinMain(GetModuleHandleW(nullptr), nullptr, line.data(), kShow);
    ce::ReportExitCode(code);
    // As on the handheld, the program's end is WinMain's return, whatever its other threads are
    // doing. Returning from main would tear down the static storage of the program, of its
    // libraries and of libce while those threads may still use it (a thread still in a wait, or
    // one ending its windows); ExitProcess ends them all at once without that.
    ExitProcess(static_cast<UINT>(code));
}
