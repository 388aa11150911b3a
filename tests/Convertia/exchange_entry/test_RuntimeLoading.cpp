// A host may load the libraries at run time instead of linking them (a
// plug-in, a scripting binding): the loader then has only a little static
// room for the thread storage of late libraries, so each library must load
// without it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// The loader's exit status and what it printed, run on the libraries given.
int RunLoader(const std::string& libraries, std::string& printed)
{
    std::string const command = std::string("'") + GK_LIBRARY_LOADER + "' " + libraries + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        printed += buffer;
    int const status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(RuntimeLoading, AHostLinkingNoneOfTheLibrariesLoadsEach)
{
    struct Case {
        const char* name;
        std::string libraries;
        std::string expected;
    };
    std::string const spx = GK_SPX_LIBRARY, kernite = GK_KERNITE_LIBRARY, convertia = GK_CONVERTIA_LIBRARY;
    Case const cases[] = {
        {"the NURBS library", "'" + spx + "'", "loaded " + spx + "\n"},
        {"the kernel", "'" + kernite + "'", "loaded " + kernite + "\n"},
        {"the exchange library, which brings the kernel", "'" + convertia + "'", "loaded " + convertia + "\n"},
        {"all three in turn", "'" + spx + "' '" + kernite + "' '" + convertia + "'",
         "loaded " + spx + "\nloaded " + kernite + "\nloaded " + convertia + "\n"},
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(RunLoader(c.libraries, printed), 0) << c.name << "\n" << printed;
        EXPECT_EQ(printed, c.expected) << c.name;
    }
}
