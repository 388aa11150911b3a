#ifndef EXPORTFIXTURES_H
#define EXPORTFIXTURES_H

// Kernel B-reps with more than one region or shell, for the export tests:
// boxes put side by side in one image, whose face uses are then laid out into
// the regions and shells the test names.

#include "support/GkSolidFixtures.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"

#include <utility>
#include <vector>

namespace exportfix {

using gktest::TopoImageSpec;

// Appends b's vertices, edges and faces to a; b's geometry now belongs to a.
inline void Append(TopoImageSpec& a, TopoImageSpec const& b)
{
    int const points = static_cast<int>(a.points.size());
    int const edges = static_cast<int>(a.edges.size());
    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
    for (gktest::TopoEdgeSpec e : b.edges) {
        e.start += points;
        e.end += points;
        a.edges.push_back(e);
    }
    for (gktest::TopoFaceSpec f : b.faces) {
        for (auto& loop : f.loops)
            for (auto& use : loop)
                use.edge += edges;
        a.faces.push_back(f);
    }
}

// A shell as (face, orientation) pairs: orientation 1 is the use on the side
// the face's normal points to.
typedef std::vector<std::pair<unsigned long, int> > Shell;
struct Region {
    int isVoid;
    std::vector<Shell> shells;
};

// The uses of faces first to first + count - 1 with one orientation.
inline Shell Uses(unsigned long first, unsigned long count, int orientation)
{
    Shell shell;
    for (unsigned long f = first; f < first + count; ++f)
        shell.push_back({f, orientation});
    return shell;
}

inline Shell Join(Shell a, Shell const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the description with its face uses laid out as given; the first
// region is the infinite one. Null when the kernel refuses the image.
inline GkBrep* Build(GkContext const& context, TopoImageSpec const& spec, std::vector<Region> const& regions)
{
    GkBrepData* image = gktest::MakeImage(context, spec);
    image->m_pRegions->SetSize(0);
    image->m_pShells->SetSize(0);
    image->m_pFaceuses->SetSize(0);
    for (Region const& r : regions) {
        GkRegionData region;
        region.m_bVoid = r.isVoid;
        region.m_ulFirstShell = image->m_pShells->GetSize();
        region.m_ulShellCount = r.shells.size();
        image->m_pRegions->Add(region);
        for (Shell const& s : r.shells) {
            GkShellData shell;
            shell.m_bFaceuseShell = 1;
            shell.m_ulFirstFaceuse = image->m_pFaceuses->GetSize();
            shell.m_ulFaceuseCount = s.size();
            image->m_pShells->Add(shell);
            for (auto const& use : s) {
                GkFaceuseData faceuse;
                faceuse.m_ulFace = use.first;
                faceuse.m_bOrientation = use.second;
                image->m_pFaceuses->Add(faceuse);
            }
        }
    }
    return gktest::BuildFromImage(context, image);
}

// The box [0, 4]^3 with the cubic cavity [1, 2]^3: faces 0-5 outside, 6-11
// the cavity's, whose normals point into the material.
inline GkBrep* BoxWithCavity(GkContext const& context)
{
    TopoImageSpec spec = gktest::UnitBoxSpec(context, 4.0);
    Append(spec, gktest::UnitBoxSpec(context, 1.0, GkVector3d(1, 1, 1)));
    return Build(context, spec,
                 {{1, {Uses(0, 6, 1)}}, {0, {Uses(0, 6, 0), Uses(6, 6, 1)}}, {1, {Uses(6, 6, 0)}}});
}

// The unit cubes at the origin and at (3, 0, 0), as one B-rep.
inline GkBrep* TwoBlocks(GkContext const& context)
{
    TopoImageSpec spec = gktest::UnitBoxSpec(context, 1.0);
    Append(spec, gktest::UnitBoxSpec(context, 1.0, GkVector3d(3, 0, 0)));
    return Build(context, spec, {{1, {Uses(0, 6, 1), Uses(6, 6, 1)}}, {0, {Uses(0, 6, 0)}}, {0, {Uses(6, 6, 0)}}});
}

// The unit cube with the square [1, 2] x [0, 1] at z = 1 hanging from its
// top right edge (face 6), both its sides in the void.
inline GkBrep* BlockWithFin(GkContext const& context)
{
    TopoImageSpec spec = gktest::UnitBoxSpec(context, 1.0);
    spec.points.push_back(GkVector3d(2, 0, 1)); // 8
    spec.points.push_back(GkVector3d(2, 1, 1)); // 9
    gktest::AddRingEdges(context, spec, {5, 8, 9, 7});
    spec.faces.push_back(gktest::PlanarFace(context, spec, {5, 8, 9, 7}));
    return Build(context, spec, {{1, {Join(Join(Uses(0, 6, 1), Uses(6, 1, 1)), Uses(6, 1, 0))}}, {0, {Uses(0, 6, 0)}}});
}

} // namespace exportfix

#endif
