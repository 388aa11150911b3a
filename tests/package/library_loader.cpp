// A host that links none of the libraries and loads them at run time, as a
// plug-in or a scripting binding is loaded: each path given, in order, with
// its symbols bound at once. Prints "loaded PATH" for each; on the first that
// fails, what the loader said, and exits with 1.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!dlopen(argv[i], RTLD_NOW | RTLD_LOCAL)) {
            std::printf("failed %s: %s\n", argv[i], dlerror());
            return 1;
        }
        std::printf("loaded %s\n", argv[i]);
    }
    return 0;
}
