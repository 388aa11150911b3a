#ifndef GKFILLETGEOM_H
#define GKFILLETGEOM_H

// The fillet geometry of edge rounding.
//
// While the rounding computes, the model stays untouched: the fillets, the
// corners and every place where a fillet meets the model or another fillet are
// first kept in an intermediate fillet B-rep (`GkFilletBrep`, the executive's
// pseudo B-rep) of fillet vertices, edges and uses. A fillet patch
// (`GkFilletGeom`) holds two rails, the center line and the fillet surface of
// one stretch of a fillet. The patch trims its rails, gets end curves, becomes
// a face of the fillet-face B-rep (a separate, ordinary B-rep) and is
// imprinted on the model.
//
// Fillet surfaces run with u along the rails, in the rails' own parameter;
// rail 0 lies on the minimum v and rail 1 on the maximum v of the surface's
// natural UV domain.
//
// Virtual slots:
//   GkFilletVertex: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
//     6 AssertValid, 7 GetShell, 8 GetBrep, 9 Draw, 10 CalcCornerVertGeom,
//     11 GetFilletVertexType, 12 GetName.
//   GkFilletEdge: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
//     6 AssertValid, 7 GetShell, 8 GetBrep, 9 Draw (own), 10 CalcCornerEdgeGeom,
//     11 GetName.
//   GkFilletVertexuse, GkFilletEdgeuse, GkFilletBrep: their bases' slots.
//   GkFilletGeom: the destructor only.
//
// Entities answer the type codes of their bases (16021, 16006, 16016, 16005,
// 16011).

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkPointClass.h"
#include "GkSurfaceIntersector.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <cstdint>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkCurveClass;
class GkFace;
class GkFilletCorner;
class GkFilletEdge;
class GkFilletEdgeuse;
class GkFilletGeom;
class GkFilletSolver;
class GkFilletVertex;
class GkFilletVertexuse;
class GkObject;
class GkSolutionArray;
class GkSurface;

// ---- enumerations -----------------------------------------------------------

enum GkFilletVertexType {
    GK_FV_FILLET_X_FILLET = 0,
    GK_FV_FILLET_X2_FILLETS = 1,
    GK_FV_MATE = 2,
    GK_FV_ON_VERTEX = 3,
    GK_FV_ON_CROSS_SECTION = 4,
    GK_FV_RAIL_X_CLIFF_EDGE = 5,
    GK_FV_SPLIT = 6,
    GK_FV_RAIL_X_RAIL = 7,
    GK_FV_RAIL_X_EDGEUSE = 8,
    GK_FV_RAIL_ON_VERTEX = 9,
    GK_FV_RAIL_X_EXTENDED_EDGEUSE = 10,
    GK_FV_SETBACK = 11,
    GK_FV_UNSET = 12
};

enum GkFilletEdgeType {
    GK_FE_BLENDING_RAIL = 0,
    GK_FE_CROSS_SECTION = 1,
    GK_FE_CLIFF_RAIL = 2,
    GK_FE_FILLET_END = 3,
    GK_FE_FILLET_X_FILLET = 4,
    GK_FE_FILLET_X_SIDE_FACE = 5,
    GK_FE_ON_EDGE = 6,
    GK_FE_ON_EXTEND_EDGE = 7,
    GK_FE_RAIL = 9,
    GK_FE_RAIL_EXTENSION = 10,
    GK_FE_RAIL_RAIL_INTERPOLATION = 11,
    GK_FE_CLIFF_SIDE = 12,
    GK_FE_TOPO_EDGE_ON_SIDE_FACE = 13,
    GK_FE_UNSET = 14
};

// Progress of the computation of a fillet vertex's point or a fillet edge's curve.
enum GkFilStatus {
    GK_FS_UNPROCESSED = 0,
    GK_FS_PROCESSED = 1,
    GK_FS_INTERSECTION_FAILED = 3,
    GK_FS_POINT_NOT_ON_CURVE = 4,
    GK_FS_INTERPOLATED = 6,
    GK_FS_NO_MEETING = 7
};

enum GkFilletGeomType {
    GK_FG_NORMAL = 0,
    GK_FG_BLENDING = 1,
    GK_FG_CLIFF_ROLL_OVER = 2,
    GK_FG_ROLL_OVER = 3,
    GK_FG_CLIFF_SIDE = 4,
    GK_FG_GAP_FILLER = 5,
    GK_FG_CORNER = 6
};

// How a fillet between two faces is bounded where its rails leave their faces:
// how the two rails' intervals pair, and which end curve closes the patch.
enum GkBoundaryTrimmingType {
    GK_BT_FIRST_PAIR = 0,   // each rail's own interval, only the first pair; straight UV end
    GK_BT_INTERSECTION = 1, // the rails' common interval; straight UV end
    GK_BT_UNION = 2,        // the union of the intervals; straight UV end
    GK_BT_OWN = 3,          // each rail's own interval; straight UV end
    GK_BT_ALONG_EDGE = 4,   // each rail's own interval; the end leaves along the model edges
    GK_BT_SIDE_FACE = 5     // each rail's own interval; the end is the meeting with a side face
};

// Attribute id linking a fillet edge to the edges made for it in the fillet-face B-rep.
constexpr unsigned long GK_FILLET_BREP_EDGE_LINK_ID = 107;

// ---- the fillet B-rep -----------------------------------------------------------

// The pseudo B-rep of one rounding run; it owns every fillet vertex and edge in
// it. Its make and delete operators are always allowed.
class GkFilletBrep : public GkBrep {
public:
    GkFilletBrep();
    virtual ~GkFilletBrep();

    long AddEdge(GkFilletEdge* edge);
    long AddVertex(GkFilletVertex* vertex);
    // Takes the edge out of the edge list without destroying it.
    long RemoveEdge(GkFilletEdge* edge);
};

class GkFilletVertex : public GkVertex {
public:
    // Appends itself to the B-rep's vertex list.
    GkFilletVertex(GkFilletBrep* brep, GkFilletCorner* corner);
    virtual ~GkFilletVertex();

    virtual long CalcCornerVertGeom();
    virtual GkFilletVertexType GetFilletVertexType() const { return m_eFilletVertexType; }
    // Writes the type's text; types without a text leave the buffer alone
    // (at least 30 characters).
    virtual void GetName(char* text) const;

    void SetFilletVertexType(GkFilletVertexType type) { m_eFilletVertexType = type; }
    GkPointClassType GetPointClass() const { return m_sPointClass.GetPointClass(); }
    GkObject* GetPointClassObject() const { return m_sPointClass.GetObject(); }
    void SetPointClass(GkPointClassType code, GkObject* object)
    {
        m_sPointClass.SetPointClass(code);
        m_sPointClass.SetObject(object);
    }
    void CopyPointClass(const GkPointClass& record) { m_sPointClass = record; }
    const GkPointClass& GetPointClassRecord() const { return m_sPointClass; }
    GkVector2d GetOriginalUV() const { return m_sPointClass.GetUVParam(); }
    void SetOriginalUV(const GkVector2d& uv) { m_sPointClass.SetUVParam(uv); }
    double GetOriginalTParam() const { return m_sPointClass.GetTParam(); }
    void SetOriginalTParam(double t) { m_sPointClass.SetTParam(t); }
    GkFilletVertex* GetMate(unsigned long index) const { return m_pMates[index]; }
    void SetMate(unsigned long index, GkFilletVertex* mate) { m_pMates[index] = mate; }
    GkFilStatus GetStatus() const { return m_eStatus; }
    void SetStatus(GkFilStatus status) { m_eStatus = status; }
    int IsProcessed() const { return m_eStatus == GK_FS_PROCESSED ? 1 : 0; }
    GkFilletCorner* GetFilletCorner() const { return m_pFilletCorner; }
    void SetFilletCorner(GkFilletCorner* corner) { m_pFilletCorner = corner; }

    // The vertexuse here that ends a rail (edge types 9, 0, 2), of the given
    // patch when one is given, skipping `exclude`.
    GkVertexuse* GetVUAtRailEnd(GkFilletGeom* geom, GkFilletVertexuse* exclude) const;
    // Empties the list, then the patches of the rail (type 9) edgeuses here.
    void GetFilletGeoms(GkTA<GkFilletGeom*>& geoms) const;

    // Vertex geometry by type.
    long CalcVertOnVert();
    long CalcMateVert();
    long CalcSetBackVert();
    long CalcVertOnCrossSection(double* parameter);
    long CalcFilletIntFillet();
    long CalcFilletInt2Fillets();
    long CalcRailIntRail();
    long CalcRailIntExtendedEdgeuse();
    long CalcCliffRailIntEdge(GkBSplineSurface* surface, double tolerance);
    long CalcRailIntEdgeuse(GkFilletGeom* geometry);

protected:
    GkFilletVertexType m_eFilletVertexType;
    GkPointClass m_sPointClass;
    GkFilletVertex* m_pMates[2];
    GkFilStatus m_eStatus;
    GkFilletCorner* m_pFilletCorner;
};

class GkFilletVertexuse : public GkVertexuse {
public:
    GkFilletVertexuse();
    virtual ~GkFilletVertexuse();

    GkTsectPnt* GetTsectPnt() { return &m_sTsectPnt; }
    void SetTsectPnt(const GkTsectPnt& record) { m_sTsectPnt = record; }
    GkVector2d GetUVPoint() const { return m_sUVPoint; }
    void SetUVPoint(const GkVector2d& uv) { m_sUVPoint = uv; }
    // Makes the edgeuse this vertexuse's user (16005).
    void SetProperty(GkTopology* edgeuse) { SetUser(GK_TYPE_EDGEUSE, edgeuse); }

protected:
    GkVector2d m_sUVPoint;
    GkTsectPnt m_sTsectPnt;
};

class GkFilletEdge : public GkEdge {
public:
    // Appends itself to the B-rep's edge list; no edgeuses yet.
    GkFilletEdge(GkFilletBrep* brep, GkFilletCorner* corner);
    virtual ~GkFilletEdge();

    virtual void Draw() const;
    virtual long CalcCornerEdgeGeom(double tolerance);
    // Writes the type's text; types without a text leave the buffer alone.
    virtual void GetName(char* text) const;

    // A complete edge from the start vertex (primary edgeuse, orientation 1)
    // to the end vertex (its mate, orientation 2).
    static long MakeFilletEdge(GkFilletBrep* brep, GkFilletVertex* startVertex, GkFilletVertex* endVertex,
                               GkFilletEdge*& edge, GkFilletCorner* corner);

    GkFilletEdgeType GetFilletEdgeType() const { return m_eFilletEdgeType; }
    void SetFilletEdgeType(GkFilletEdgeType type) { m_eFilletEdgeType = type; }
    GkEdge* GetOriginalEdge() const { return m_pOriginalEdge; }
    void SetOriginalEdge(GkEdge* edge) { m_pOriginalEdge = edge; }
    GkFace* GetOriginalFace() const { return m_pOriginalFace; }
    void SetOriginalFace(GkFace* face) { m_pOriginalFace = face; }
    // The UV curve the mate of the primary edgeuse holds itself.
    GkBSplineCurve* GetOriginalUVCurve() const;
    GkCurveClass* GetCurveClass() const { return m_pCurveClass; }
    void SetCurveClass(GkCurveClass* curveClass) { m_pCurveClass = curveClass; }
    GkFilletCorner* GetFilletCorner() const { return m_pFilletCorner; }
    void SetFilletCorner(GkFilletCorner* corner) { m_pFilletCorner = corner; }
    GkFilStatus GetStatus() const { return m_eStatus; }
    void SetStatus(GkFilStatus status) { m_eStatus = status; }
    // The model edge a corner made from this edge's curve, or none.
    GkEdge* GetModelEdge() const { return m_pInsertedModelEdge; }
    void SetModelEdge(GkEdge* edge) { m_pInsertedModelEdge = edge; }

    // Links the edge to the matching candidate edges of a finished B-rep.
    long FindFilletBrepEdge(const GkContext& context, const GkTA<GkEdge*>& edges, int onCurve);
    GkEdge* GetFilletBrepEdge() const;
    long GetFilletBrepEdges(GkTA<GkEdge*>& edges) const;

    // Edge geometry by type.
    long CalcEdgeOnEdge(const GkContext& context, GkFilletCorner* corner);
    long CalcEdgeOnExtendedEdge(const GkContext& context, GkFilletCorner* corner);
    long CalcTopoEdgeOnSideFace(const GkContext& context, GkFilletCorner* corner);
    long CalcFilletIntSideFace(const GkContext& context, GkFilletCorner* corner);
    long CalcFilletIntFillet(const GkContext& context, GkFilletCorner* corner);
    long CalcCrossSection(const GkContext& context, GkFilletCorner* corner);
    long CalcFilletEnd(const GkContext& context, GkFilletCorner* corner);
    long CalcRailExtension(const GkContext& context, GkFilletCorner* corner);
    long CalcRailRailInterpolation(const GkContext& context, GkFilletCorner* corner);
    long CalcBlendingRail(const GkContext& context);
    long AdjustCrossSection(const GkContext& context, double liftTolerance, double ratio, GkVertex* keepEnd);

protected:
    friend class GkFilletExecutive;

    GkFilletEdgeType m_eFilletEdgeType;
    GkEdge* m_pOriginalEdge;
    GkFace* m_pOriginalFace;
    GkCurveClass* m_pCurveClass; // owned
    GkFilletCorner* m_pFilletCorner;
    GkFilStatus m_eStatus;
    GkEdge* m_pInsertedModelEdge; // not owned; set by the corner that merged the curve
};

class GkFilletEdgeuse : public GkEdgeuse {
public:
    // A wire edgeuse whose user is the first shell of the B-rep's infinite region.
    explicit GkFilletEdgeuse(GkFilletBrep* brep);
    virtual ~GkFilletEdgeuse();

    GkFilletGeom* GetFilletGeom() const { return m_pFilletGeom; }
    // Registers this edgeuse with the given patch; the previous patch's list is
    // left alone.
    GkFilletGeom* SetFilletGeom(GkFilletGeom* geom);
    // Stores only: a curve held before is neither deleted nor returned.
    void SetUVCurve(GkBSplineCurve* curve) { m_pUVTrimCurve = curve; }
    void SetFilletVertexuse(GkFilletVertexuse* vertexuse) { m_pVertexuse = vertexuse; }

protected:
    friend class GkFilletGeom;

    GkFilletGeom* m_pFilletGeom; // not owned
};

// ---- the fillet patch -------------------------------------------------------------

// No base class; plain new; owned by its solver.
class GkFilletGeom {
public:
    GkFilletGeom(GkFilletSolver* solver, GkFilletGeomType type);
    // New rails with two new vertices each, carrying copies of the source's geometry.
    explicit GkFilletGeom(GkFilletGeom* source);
    // Deletes the center line only.
    virtual ~GkFilletGeom();
    GkFilletGeom(const GkFilletGeom&) = delete;
    GkFilletGeom& operator=(const GkFilletGeom&) = delete;

    long Copy(GkFilletGeom* source);

    GkFilletGeomType GetFilletGeomType() const { return m_eType; }
    void SetFilletGeomType(GkFilletGeomType type) { m_eType = type; }
    GkFilletSolver* GetFilletSolver() const { return m_pSolver; }
    GkFilletEdge* GetRail(unsigned long index) const { return m_pRails[index]; }
    void SetRail(unsigned long index, GkFilletEdge* rail) { m_pRails[index] = rail; }
    GkBSplineCurve* GetCenterLineCurve() const { return m_pCenterLine; }
    void SetCenterLineCurve(GkBSplineCurve* curve) { m_pCenterLine = curve; }
    GkBSplineSurface* GetFilletSurface() const { return m_pFilletSurface; }
    // The caller keeps a surface it sets; one the patch adopts is the patch's
    // until a face is made on it.
    void SetFilletSurface(GkBSplineSurface* surface)
    {
        m_pFilletSurface = surface;
        m_bOwnsFilletSurface = 0;
    }
    void AdoptFilletSurface(GkBSplineSurface* surface)
    {
        m_pFilletSurface = surface;
        m_bOwnsFilletSurface = surface != nullptr;
    }
    int GetSplitFlag() const { return m_bSplitFlag; }
    void SetSplitFlag(int flag) { m_bSplitFlag = flag; }
    int GetEndCapping(unsigned long end) const { return m_bEndCapping[end ? 1 : 0]; }

    // The further pieces of a rail, in order along it.
    GkTA<GkFilletEdge*>& GetRailPieces(unsigned long rail) { return m_aRailPieces[rail ? 1 : 0]; }
    const GkTA<GkFilletVertex*>& GetVertices() const { return m_aVertices; }
    const GkTA<GkFilletEdgeuse*>& GetReferencedFilletEdgeuses() const { return m_aReferencedEdgeuses; }
    const GkTA<GkFilletEdgeuse*>& GetSideFilletEdgeuses() const { return m_aSideEdgeuses; }

    // Appends (the list is not emptied first).
    void GetFilletEdges(GkTA<GkFilletEdge*>& edges) const;
    void AddSideFilletEdgeuse(GkFilletEdgeuse* edgeuse);
    void AddReferencedFilletEdgeuse(GkFilletEdgeuse* edgeuse);
    void RemoveReferencedFilletEdgeuse(GkFilletEdgeuse* edgeuse);

    GkVertexuse* GetRailVertexuse(unsigned long rail, unsigned long end) const;
    GkVertex* GetRailVertex(unsigned long rail, unsigned long end) const;
    long SetUpRailPoint(unsigned long rail, unsigned long end, double t, GkPointClass* pointClass);
    long FindEdgeTangentAtPoint(unsigned long rail, unsigned long end, int& found, GkVector3d& tangent) const;
    long RefineFilletPoint(unsigned long rail, unsigned long end);

    // Rails and splitting.
    long MakeRailEdge(GkFilletBrep* brep, unsigned long rail, GkFilletEdge*& edge);
    long MakeRailEdgeuse(GkFilletBrep* brep, unsigned long rail, GkFilletVertex* vertex, GkFilletEdgeuse*& edgeuse,
                         GkOrTy orientation, GkFilletEdge* edge);
    long DivideAndCopyRail(unsigned long rail, unsigned long count);
    long TopologySplit(GkFilletGeom*& newGeom, GkFilletGeomType type);
    long MakeGapFiller();

    // Blending patches.
    long CalcBlendingGeom();

    // Faces and the model.
    long MakeFaceBrep(GkBrep* brep);
    long TrimRailCurves();
    long TrimCliffRails();
    long CreateEndCurve(unsigned long end, GkBoundaryTrimmingType type, GkFace* face);
    long AdjustCrossSectionalBoundaries(GkBSplineCurve** curves, GkFace** faces);
    long InsertIntersectionTopology(GkBrep* brep);
    long TrimOriginalSurfaces(GkTA<GkFace*>& keep, GkTA<GkFace*>& remove);
    long ReCalcFilletGeom(int tryAnalytic, GkVector3d* startTangent, GkCurve* guideCurve);

protected:
    GkFilletGeomType m_eType;
    GkFilletSolver* m_pSolver;          // not owned
    GkFilletEdge* m_pRails[2];          // in the fillet B-rep
    GkTA<GkFilletEdge*> m_aRailPieces[2];
    GkBSplineCurve* m_pCenterLine;      // owned
    GkBSplineSurface* m_pFilletSurface; // passes to the face made from the patch
    int m_bEndCapping[2];
    int m_bSplitFlag;
    GkTA<GkFilletEdge*> m_aFilletEdges;
    GkTA<GkFilletVertex*> m_aVertices;
    GkTA<GkFilletEdgeuse*> m_aReferencedEdgeuses;
    GkTA<GkFilletEdgeuse*> m_aSideEdgeuses;
    int m_bOwnsFilletSurface;           // no face holds the adopted m_pFilletSurface yet
};

// Joins two vertices of a patch's boundary along the patch's side edgeuses,
// appending to the loop lists.
long JoinTwoFilletVertsByCurves(GkFilletGeom* geom, GkVertex* from, GkVertex* to, double tolerance,
                                const GkTA<GkFilletEdgeuse*>& sideEdgeuses, GkTA<GkCurve*>& curves,
                                GkTA<GkCurve*>& uvCurves, GkTA<GkOrTy>& orientations, int& joined);
// Closes a gap in a patch's boundary loop by a cap between two UV curves.
long JoinVertsByCapping(const GkContext& context, double tolerance, GkSurface* surface, GkBSplineCurve* uvCurve1,
                        GkOrTy orientation1, GkBSplineCurve* uvCurve2, GkOrTy orientation2, GkTA<GkCurve*>& curves,
                        GkTA<GkCurve*>& uvCurves, GkTA<GkOrTy>& orientations);

#endif
