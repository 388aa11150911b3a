#ifndef GKTESSINTERNAL_H
#define GKTESSINTERNAL_H

// Set-up steps shared by the kernel's render-meshing entry points, so that
// every run prepares its working copy and leaves its debug files in one form.

#include "GkBSplineSurfaceInternal.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstddef>
#include <vector>

class GkBrep;
class GkContext;
class GkFace;
class GkPolyToEUVUAttr;
class GkSurface;
class GkTess;
struct GkTessFaceMesh;

// The first partials at the corners of one face mesh whose points MakeFaceMesh
// took from the same evaluation (GkBuiltNet::FirstPartialsAndPoint), for the
// normals its output asks for there next, as the net would answer them again.
struct GkTessKnownPartials {
    struct Corner {
        unsigned long index; // the corner's in the mesh
        GkVector2d uv;
        GkVector3d d[4];
        long status;
    };
    const GkTessFaceMesh* mesh = nullptr; // the mesh they are of, while it is the one made last
    const GkSurface* surface = nullptr;
    GkBuiltNet net;
    std::vector<Corner> corners; // the evaluated corners, in the order of their indices
};

// Keeps GkTessKnownPartials for the run of a meshing that outputs each face
// as soon as it is meshed; none outlives the scope, and without one the
// points and normals are evaluated each on its own.
class GkTessPartialsScope {
public:
    GkTessPartialsScope();
    ~GkTessPartialsScope();
    GkTessPartialsScope(const GkTessPartialsScope&) = delete;
    GkTessPartialsScope& operator=(const GkTessPartialsScope&) = delete;
    static GkTessKnownPartials* Current();

private:
    GkTessKnownPartials m_known;
    GkTessPartialsScope* m_pOuter;
};

// A new attribute 310 in the context, as new (context) GkPolyToEUVUAttr(310,
// 0) makes it, whose list of users starts in the attribute's own block with
// room for one: a polygon edge's link has that one user for as long as it
// lives, and its list then never takes a block of its own. The attribute goes
// as any other, with its block.
GkPolyToEUVUAttr* gktess_NewEdgeLink(const GkContext& context);

// A planar face bounded by one closed elliptic edge (circles included) gets a
// vertex at the ellipse's centre, so that the disc is meshed around it rather
// than as a fan from one point of its rim. Faces of any other shape are left
// alone (1000); a failing vertex loop returns its status.
long my_add_disc_centre(const GkContext& context, GkBrep& brep, GkFace* face);

// A face's tessellation data made again from its current trim curves, as the
// tessellator's set-up makes them for each face: its cache, its boundary
// segments and its face polygon. A failed first try of a face takes these
// with it (or, failing in its tree's build, left the old ones, which go
// first), so a second try on rebuilt trim curves needs them made anew; the
// face's edges keep their polylines, which its neighbours share. On failure
// the face is left without tessellation data.
long my_set_up_face_again(GkTess& tess, GkFace* face);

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
