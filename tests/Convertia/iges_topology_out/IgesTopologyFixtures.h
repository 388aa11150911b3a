#ifndef IGESTOPOLOGYFIXTURES_H
#define IGESTOPOLOGYFIXTURES_H

// Small solids checkable by hand for the IGES topology writer tests: a unit
// cube of planes and lines in a topology store, shells and B-reps over it, and
// a compact text of what the creator put into the file model (entity types by
// DE, parameter records).

#include "QxIges.h"
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace igestopo_test {

using neutral_test::P;
using topology_support::AddCube;
using topology_support::AddPolygonFace;
using topology_support::Indices;
using topology_support::NewInfinitePlane;
using topology_support::NewPlane;
using topology_support::NewRectangle;
using topology_support::Uses;

inline double const kIdentity3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The flat bilinear patch S(u, v) = (4u, 4v, 0) over [0, 1]^2, a NURBS
// surface whose parameter space the IGES parameter curves can use.
inline QxSpxSURFACE* NewPatch(stacks* workspace)
{
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 4, 0, -DBL_MAX}, {4, 0, 0, -DBL_MAX}, {4, 4, 0, -DBL_MAX}};
    return neutral_test::NewBilinearSurface(workspace, corners);
}

// A square loop: model space [x0, x1]^2 scaled by 4 from its parameter square.
inline QxSpxTrimLoop* NewSquareLoop(double t0, double t1, unsigned int preference, bool clockwise = false,
                                    bool withParameterCurve = true)
{
    return new QxSpxTrimLoop(NewRectangle(4 * t0, 4 * t1, 4 * t0, 4 * t1, clockwise),
                             withParameterCurve ? NewRectangle(t0, t1, t0, t1, clockwise) : nullptr, preference,
                             true);
}

inline QxSpxShell* NewShell(QxSpxSolidComponents const& store, std::vector<std::pair<unsigned int, bool> > const& faces)
{
    QxSpxShell* shell = new QxSpxShell(store);
    EXPECT_EQ(1000, shell->SetFaces(Uses(faces)));
    return shell;
}

inline QxSpxShell* NewCubeShell(QxSpxSolidComponents const& store, unsigned int firstFace = 0)
{
    std::vector<std::pair<unsigned int, bool> > faces;
    for (unsigned int f = 0; f < 6; ++f)
        faces.push_back({firstFace + f, true});
    return NewShell(store, faces);
}

inline QxSpxBrep* NewCubeBrep(QxSpxSolidComponents const& store, unsigned int firstFace = 0)
{
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(NewCubeShell(store, firstFace), true, false));
    return brep;
}

// text count times, space separated.
inline std::string Repeat(std::string const& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += (i ? " " : "") + text;
    return all;
}

// "type/form" of every entity in DE order, space separated.
inline std::string Types(QxIgesFile const& file)
{
    std::string text;
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(d->second->entityType) + "/" + std::to_string(d->second->formNumber);
    }
    return text;
}

// The DEs of the entities of one type, in order.
inline std::vector<unsigned int> DEsOfType(QxIgesFile const& file, int type)
{
    std::vector<unsigned int> des;
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d)
        if (d->second->entityType == type)
            des.push_back(d->first);
    return des;
}

// The parameter record as comma-separated values: integers plain, reals with
// "%g" and a trailing "r" when integral ("1r"), strings as "'text'", defaults empty.
inline std::string Params(QxIgesFile const& file, unsigned int de)
{
    if (!file.ParametersPresent(de))
        return "<none>";
    QxFreeFormattedData const& record = file.GetParameters(de);
    std::string text;
    for (std::uint32_t i = 0; i < record.Size(); ++i) {
        if (i)
            text += ',';
        char buffer[64];
        switch (record.GetTag(i)) {
        case FFDInteger:
            text += std::to_string(record.GetInteger(i));
            break;
        case FFDReal:
            std::snprintf(buffer, sizeof buffer, "%gr", record.GetReal(i) + 0.0);
            text += buffer;
            break;
        case FFDString:
            text += std::string("'") + record.GetString(i) + "'";
            break;
        default:
            break;
        }
    }
    return text;
}

inline QxIgesDirectoryEntry const& Entry(QxIgesFile const& file, unsigned int de)
{
    return file.GetDirectory(de);
}

} // namespace igestopo_test

#endif
