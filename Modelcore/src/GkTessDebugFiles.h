#ifndef GKTESSDEBUGFILES_H
#define GKTESSDEBUGFILES_H

// The debug files of a meshing run, shared by the kernel's meshing entry
// points so that every run leaves them in one form.

#include <cstddef>

class GkBrep;

// One line of the tolerance file: its name and value.
struct GkTessDebugTolerance {
    const char* name;
    double value;
};

// Writes the run's tolerances, in the order given, and the B-rep it is about
// to mesh (as a text B-rep file) to "c:/Temp/Fillet/TessTol_n.txt" and
// "c:/Temp/Fillet/TessBrep_n.txt", n a random number below 1024 printed with
// three digits. The paths are relative to the working folder; a file that
// cannot be written is left out, and the B-rep is written only when the
// tolerance file could be, without a report either way.
void my_write_tess_debug_files(const GkBrep& brep, const GkTessDebugTolerance* tolerances, size_t count);

#endif
