/*
 * Dumps a meshing run's input as text, tolerances first and then the B-rep, one shared number
 * pairing the two files.
 */
#include "GkTessDebugFiles.h"

#include "GkBrep.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

void my_write_tess_debug_files(const GkBrep& brep, const GkTessDebugTolerance* tolerances, size_t count)
{
    std::srand((unsigned)std::time(nullptr));
    long const n = std::rand() % 1024;
    char tolPath[64], brepPath[64];
    // Three digits is a minimum width: 7 gives 007, while 1000 to 1023 take four.
    std::snprintf(tolPath, sizeof tolPath, "c:/Temp/Fillet/TessTol_%03ld.txt", n);
    std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Fillet/TessBrep_%03ld.txt", n);
    FILE* file = std::fopen(tolPath, "w+");
    if (!file)
        return;
    std::fprintf(file, "Brep Tessellation Tolerances\n");
    // A zero count leaves the heading alone in the file and the array unread.
    for (size_t i = 0; i < count; ++i)
        std::fprintf(file, " %s = %14.14lf\n", tolerances[i].name, tolerances[i].value);
    std::fclose(file);
    brep.WriteToFile(brepPath, GK_FILE_TEXT, 1);
}
