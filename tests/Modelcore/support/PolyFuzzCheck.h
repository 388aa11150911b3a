#ifndef POLYFUZZCHECK_H
#define POLYFUZZCHECK_H

// The property the polygon-file fuzzer checks and the regression test
// replays. The first byte picks the form (text or binary, version 30 or 43),
// the rest is the stream. An input either fails to read with a status, or
// builds a B-rep that validates, converts back to an image and writes; the
// written stream must read again. The same bytes then go through the three
// triangle readers, which must end or fail within a bounded number of calls.

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkPoly.h"
#include "../../../Modelcore/src/GkPolyTriangleReaders.h"

#include <cstddef>
#include <locale>
#include <sstream>
#include <string>

namespace polyfuzz {

inline void ReleaseUnusedAux(GkPolyBrepData* image)
{
    if (!image->m_pAuxData)
        return;
    for (unsigned long i = 0; i < image->m_pAuxData->GetSize(); ++i) {
        GkPolyVertAuxData* aux = (*image->m_pAuxData)[i];
        if (aux && aux->GetUserCount() == 0)
            delete aux;
    }
}

inline void ReleaseTable(GkTA<GkAttribute*>& table)
{
    for (unsigned long i = 0; i < table.GetSize(); ++i)
        delete table[i];
    table.ReSet();
}

// Reads one image from the stream; null when the read fails.
inline GkPolyBrepData* ReadImage(const GkContext& ctx, const std::string& bytes, GkFileType type,
                                 unsigned long version, GkTA<GkAttribute*>& table)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    in.imbue(std::locale::classic());
    GkDatabaseIO db(type, static_cast<std::istream*>(&in));
    GkPolyBrepData* image = nullptr;
    if (GkPolyBrepData::ReadFromDB(ctx, version, table, image, db) != 1000)
        return nullptr;
    return image;
}

// 0: read failed cleanly or the whole round went through; -1: the property broke.
inline int Check(const char* data, std::size_t size)
{
    if (size < 1)
        return 0;
    unsigned const selector = (unsigned char)data[0];
    GkFileType const type = (selector & 1) ? GK_FILE_BINARY : GK_FILE_TEXT;
    unsigned long const version = (selector & 2) ? 43 : 30;
    std::string const bytes(data + 1, size - 1);
    int result = 0;

    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkAttribute*> table(ctx);
    GkPolyBrepData* image = ReadImage(ctx, bytes, type, version, table);
    if (image) {
        GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
        long status = brep->MakeTopologyFromData(image, table);
        ReleaseUnusedAux(image);
        delete image;
        if (status != 1000) {
            ReleaseTable(table);
        } else {
            // The elements own what they took; an attribute no element took
            // (its record was never built) is still the caller's.
            for (unsigned long i = 0; i < table.GetSize(); ++i) {
                if (!table[i])
                    continue;
                GkTA<GkAObject*> users(ctx);
                table[i]->GetUsers(users);
                if (users.GetSize() == 0)
                    delete table[i];
            }
            table.ReSet();
            brep->ValidatePointers();
            GkPolyBrepData* out = new (ctx) GkPolyBrepData();
            GkTA<GkAttribute*> written(ctx);
            status = out->FromPolyBrep(*brep, written);
            std::ostringstream os(std::ios::out | std::ios::binary);
            os.imbue(std::locale::classic());
            if (status == 1000) {
                GkDatabaseIO db(type, static_cast<std::ostream*>(&os));
                status = out->WriteToDB(ctx, version, written, db);
            }
            ReleaseTable(written);
            delete out;
            if (status == 1000) {
                GkTA<GkAttribute*> again(ctx);
                GkPolyBrepData* back = ReadImage(ctx, os.str(), type, version, again);
                if (!back)
                    result = -1; // what we wrote must read
                else {
                    ReleaseUnusedAux(back);
                    delete back;
                }
                ReleaseTable(again);
            }
        }
        delete brep;
    } else {
        ReleaseTable(table);
    }

    // The triangle readers on the same bytes: each call consumes input or ends.
    for (int kind = 0; kind < 3; ++kind) {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        in.imbue(std::locale::classic());
        for (std::size_t calls = 0; calls <= bytes.size() + 1; ++calls) {
            GkVector3d v1, v2, v3, normal;
            int end = 0;
            long const status =
                kind == 0 ? gkpoly_ReadRawTriangle(in, v1, v2, v3, end)
                          : gkpoly_ReadTriangle(in, kind == 1 ? GK_POLYGON_FILE_ASCII_STL : GK_POLYGON_FILE_BINARY_STL,
                                                v1, v2, v3, normal, end);
            if (status != 1000 || end)
                break;
            if (calls == bytes.size() + 1)
                result = -1; // more triangles than bytes: the reader does not advance
        }
    }
    return result;
}

} // namespace polyfuzz

#endif
