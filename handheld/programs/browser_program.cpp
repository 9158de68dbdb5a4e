// "\Windows\iexplore.exe ADDRESS": the browser stand-in. It shows one page, a device HTML file,
// in a window of the class "ce.Browser" titled with the page's title.
#include "browser_page.h"
#include "command_line.h"
#include "program_window.h"

#include <ce/module.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    using namespace handheld::programs;
    std::u16string address = SingleArgument(commandLine != nullptr ? commandLine : u"");
    HtmlText page = OpenBrowserPage(address);
    return RunProgramWindow(instance, u"ce.Browser", page.title, page.body);
}
