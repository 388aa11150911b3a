#ifndef POLYFILESFUZZCHECK_H
#define POLYFILESFUZZCHECK_H

// The property the triangle-file fuzzer checks and the bad-input tests
// replay. The first byte picks the kind (raw text, text STL, binary STL),
// the rest is the file. Every reader either fails with a status and hands
// out nothing, or hands out a B-rep that validates; a sewn result is sewn
// again and validated once more.

#include "GkContext.h"
#include "GkPoly.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace polyfilesfuzz {

inline int CheckBrep(const GkContext& ctx, long status, GkPolyBrep* brep)
{
    (void)ctx;
    if (status != 1000)
        return brep ? -1 : 0;
    if (!brep)
        return -1;
    int result = brep->ValidatePointers() == 1000 ? 1 : -1;
    unsigned long glued = 0, open = 0;
    if (result > 0 && brep->Sew(brep->GetTolerance(), 1, 0, 1, glued, open, 0, 0, nullptr) != 1000)
        result = -1;
    if (result > 0 && brep->ValidatePointers() != 1000)
        result = -1;
    delete brep;
    return result;
}

// -1: the property failed; 0: every reader refused the input; 1: some read it.
inline int Check(const char* data, size_t size)
{
    if (!size)
        return 0;
    const int kind = (unsigned char)data[0] % 3;
    const std::string path = "/tmp/gk_poly_files_fuzz_" + std::to_string((long)getpid());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data + 1, (std::streamsize)(size - 1));
    }
    GkContext ctx(1000, 200, 200, 200);
    ctx.NewMark2();
    int result = 0;
    auto note = [&result](int r) {
        if (r < 0 || result < 0)
            result = -1;
        else if (r > 0)
            result = 1;
    };
    GkPolyBrep* brep = nullptr;
    long status = GkPolyBrep::ReadFromPolygonFile(ctx, path.c_str(), brep, (GkPolygonFileType)kind, 0, 1, nullptr, 1);
    note(CheckBrep(ctx, status, brep));
    if (kind == GK_POLYGON_FILE_RAW) {
        brep = nullptr;
        status = GkPolyBrep::ReadFromASCII(ctx, path.c_str(), brep, GK_POLYGON_FILE_RAW, 1, nullptr, 0);
        note(CheckBrep(ctx, status, brep));
    } else {
        const GkFileType type = kind == GK_POLYGON_FILE_ASCII_STL ? GK_FILE_TEXT : GK_FILE_BINARY;
        brep = nullptr;
        status = GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), brep, type, 0, 1);
        note(CheckBrep(ctx, status, brep));
        GkTriangleBag* bag = nullptr;
        status = GkTriangleBag::ReadFromSTLFile(ctx, path.c_str(), bag, type);
        if (status == 1000 && bag) {
            brep = nullptr;
            status = bag->CreatePolyBrep(ctx, brep);
            note(CheckBrep(ctx, status, brep));
            delete bag;
        } else if (bag) {
            result = -1;
        }
    }
    std::remove(path.c_str());
    return result;
}

} // namespace polyfilesfuzz

#endif
