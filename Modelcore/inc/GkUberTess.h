#ifndef GKUBERTESS_H
#define GKUBERTESS_H

// The tessellator of a B-rep that must stay exactly as it is: it writes no
// tolerance, trim curve, flag, mark or user index of the caller's B-rep.
// Every edge gets its polyline once, whatever face asks first, so faces met
// in any order still meet vertex to vertex. UberTessellation meshes and
// outputs the faces between the callback's StartFaceTess and EndFaceTess;
// CompletedPolygonOutput is left to its caller (OutputPolygons calls it).

#include "GkTess.h"

class GkUberTess : public GkTess {
public:
    GkUberTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver);
    virtual ~GkUberTess();

    // Slot 11: phase 2 of one face; the covering face may be null.
    virtual long Phase2CreateFacePolygonsPoly(GkFace* face, GkPolyFace* coveringFace);

    // Meshes and outputs the faces of the list (every face when null),
    // passing over faces whose own flag word carries 16384. Long status;
    // failed tells whether a face could not be meshed.
    long UberTessellation(const GkBrep* brep, int& failed, GkTA<GkFace*>* faces, GkPolygonOutputCallback& callback);
    // Output of one face after phase 2, with the callback's current face set.
    long OutputFacePolygonsPoly(GkFace* face, GkPolygonOutputCallback& callback);
    // Runs on the caller's thread only: does nothing.
    long ThreadedUBERTessellation(const GkBrep*, unsigned long, int&, GkTA<GkFace*>*, GkPolygonOutputCallback&)
    {
        return 1000;
    }
};

#endif
