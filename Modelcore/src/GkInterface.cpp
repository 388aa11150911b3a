#include "GkInterface.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEllipse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkPoly.h"
#include "GkPolygonOutputCallback.h"
#include "GkSelectionTag.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTess.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#define GK_INTERFACE_REPORT(code) gkos_ErrorMessage((code), "GkInterface", __LINE__, (char const*)nullptr)

GkInterfaceCallbacks::GkInterfaceCallbacks(const GkContext* context) : m_pContext(context) {}

GkInterfaceCallbacks::~GkInterfaceCallbacks() {}

long GkInterfaceCallbacks::CreateBrepFromID(unsigned long, unsigned long, GkBrep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

long GkInterfaceCallbacks::CreateGkBrep(ON_Brep*, unsigned long, GkBrep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

long GkInterfaceCallbacks::CreateONBrep(GkBrep*, ON_Brep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

// Without a host, a message meant for the user reaches only the error report.
void GkInterfaceCallbacks::UserMessage(char*) { GK_INTERFACE_REPORT(1001); }

int GkInterfaceCallbacks::IsMesh(unsigned long)
{
    GK_INTERFACE_REPORT(1001);
    return 0;
}

GkPolyBrep* GkInterfaceCallbacks::CreatePolyFromSAG(GkSAGObject*, unsigned long, const CMeshingData&, int)
{
    GK_INTERFACE_REPORT(1001);
    return nullptr;
}

GkPolyBrep* GkInterfaceCallbacks::CreatePolyFromID(unsigned long, unsigned long, const CMeshingData&, int)
{
    GK_INTERFACE_REPORT(1001);
    return nullptr;
}

CBooleanData::CBooleanData()
    : ObjectIDs(0, nullptr, 0), TreeA(0), TreeB(0), Operation(0), CutMode(0), FilletRadius(0.0), BlendScale(0.0),
      CrossSectionType(0), Reserved(0), FilletAllEdges(0), FilletToolEdges(0), FilletTargetEdges(0),
      FilletNewEdges(0)
{
}

CBooleanData::CBooleanData(const CBooleanData& other) : CBooleanData()
{
    *this = other;
}

CBooleanData& CBooleanData::operator=(const CBooleanData& other)
{
    if (&other == this)
        return *this;
    ObjectIDs.ReSet();
    for (unsigned long i = 0; i < other.ObjectIDs.GetSize(); ++i)
        ObjectIDs.Add(other.ObjectIDs[i]);
    TreeA = other.TreeA;
    TreeB = other.TreeB;
    Operation = other.Operation;
    CutMode = other.CutMode;
    FilletRadius = other.FilletRadius;
    BlendScale = other.BlendScale;
    CrossSectionType = other.CrossSectionType;
    FilletAllEdges = other.FilletAllEdges;
    FilletToolEdges = other.FilletToolEdges;
    FilletTargetEdges = other.FilletTargetEdges;
    FilletNewEdges = other.FilletNewEdges;
    return *this;
}

CBooleanData::~CBooleanData() {}

CShellData::CShellData() : DoShelling(1), DoExtension(1), DoSelfInt(0), ShellRadius(1.0), Faces(0, nullptr, 0) {}

CShellData& CShellData::operator=(const CShellData& other)
{
    if (&other == this)
        return *this;
    DoShelling = other.DoShelling;
    DoExtension = other.DoExtension;
    DoSelfInt = other.DoSelfInt;
    ShellRadius = other.ShellRadius;
    Faces.ReSet();
    Faces.Append(other.Faces);
    return *this;
}

CBooleanHistory::CBooleanHistory()
    : ObjectIDs(0, nullptr, 0), Records(0, nullptr, 0), Integer1(2), Integer2(0), Integer3(0), Double1(20.0),
      Double2(0.0), Double3(0.0), Double4(0.0), Integer4(0), Integer5(0), Integer6(0), Double5(0.0), Double6(0.0),
      Double7(0.0)
{
}

CBooleanHistory::CBooleanHistory(const CBooleanHistory& other) : CBooleanHistory()
{
    CBooleanHistory::operator=(other);
}

CBooleanHistory& CBooleanHistory::operator=(const CBooleanHistory& other)
{
    if (&other == this)
        return *this;
    ObjectIDs.ReSet();
    for (unsigned long i = 0; i < other.ObjectIDs.GetSize(); ++i)
        ObjectIDs.Add(other.ObjectIDs[i]);
    for (unsigned long i = 0; i < Records.GetSize(); ++i)
        delete Records[i];
    Records.ReSet();
    for (unsigned long i = 0; i < other.Records.GetSize(); ++i)
        Records.Add(other.Records[i] ? new CBooleanData(*other.Records[i]) : nullptr);
    Integer1 = other.Integer1;
    Integer2 = other.Integer2;
    Integer3 = other.Integer3;
    Double1 = other.Double1;
    Double2 = other.Double2;
    Double3 = other.Double3;
    Double4 = other.Double4;
    Integer4 = other.Integer4;
    Integer5 = other.Integer5;
    Integer6 = other.Integer6;
    Double5 = other.Double5;
    Double6 = other.Double6;
    Double7 = other.Double7;
    return *this;
}

CBooleanHistory::~CBooleanHistory() { CleanUp(); }

void CBooleanHistory::CleanUp()
{
    for (unsigned long i = 0; i < Records.GetSize(); ++i)
        delete Records[i];
    Records.ReSet();
    ObjectIDs.ReSet();
    Integer2 = Integer3 = Integer4 = Integer5 = 0;
    Double1 = 20.0;
    Double2 = Double3 = Double4 = Double5 = Double6 = Double7 = 0.0;
}

GkInterface::GkInterface(GkInterfaceCallbacks& callbacks) : m_rCallbacks(callbacks) {}

long GkInterface::GetBrepFaceFromPoint(GkBrep* brep, const GkVector3d& point, GkFace*& face)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long const status = GkTopologySolver::BrepPointSolve(brep, point, 3, 1, 100.0 * brep->GetTolerance(), 1e20,
                                                         nullptr, solutions);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkObject* const object = solutions[i].m_pObjects[0];
        if (object && object->IsKindOf(GK_TYPE_FACE)) {
            face = static_cast<GkFace*>(object);
            return 1000;
        }
    }
    return 1001;
}

namespace {

// The point dropped onto the edge's curve over the edge's interval, within
// ten edge tolerances: 1000 and the parameter when found, 1001 when not, a
// failing drop's status otherwise.
long my_drop_onto_edge(const GkEdge* edge, const GkVector3d& point, double& parameter, GkExtent1d& interval)
{
    interval = edge->GetInterval();
    const GkCurve* const curve = edge->GetCurve();
    if (!curve)
        return 1001;
    int found = 0;
    double t = 0.0, distance = 0.0;
    long const status =
        curve->DropPoint(interval, point, nullptr, 10.0 * edge->GetTolerance(), nullptr, found, t, distance);
    if (status != 1000)
        return -status;
    if (!found)
        return 1001;
    parameter = t;
    return 1000;
}

} // namespace

long GkInterface::GetBrepEdgeParameter(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex,
                                       double& parameter, GkExtent1d& interval)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkTA<GkEdge*> edges(*brep->GetContext());
    long status = brep->GetEdges(edges);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    // An index past the edge list names no edge.
    if (edgeIndex >= edges.GetSize()) {
        GK_INTERFACE_REPORT(1007);
        return 1007;
    }
    status = my_drop_onto_edge(edges[edgeIndex], point, parameter, interval);
    if (status < 0) {
        GK_INTERFACE_REPORT(-status);
        return -status;
    }
    return status;
}

long GkInterface::GetBrepEdgeIndex(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex)
{
    edgeIndex = 0;
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkTA<GkEdge*> edges(*brep->GetContext());
    long status = brep->GetEdges(edges);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        double parameter = 0.0;
        GkExtent1d interval;
        status = my_drop_onto_edge(edges[i], point, parameter, interval);
        if (status < 0) {
            GK_INTERFACE_REPORT(-status);
            return -status;
        }
        if (status == 1000) {
            edgeIndex = i;
            return 1000;
        }
    }
    return 1001;
}

void GkInterface::IndexBrep(GkBrep* brep, unsigned long index, unsigned long increment)
{
    if (!brep)
        return;
    const GkContext& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    if (brep->GetFaces(faces) == 1000)
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->SetUserIndex1(index);
            faces[i]->SetUserIndex2(faces[i]->GetUserIndex2() + increment);
        }
    if (brep->GetEdges(edges) == 1000)
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->SetUserIndex1(index);
    if (brep->GetVertices(vertices) == 1000)
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            vertices[i]->SetUserIndex1(index);
}

long GkInterface::CopySAG(const GkContext& context, const GkSAGObject& object, GkSAGObject*& copy)
{
    long const type = object.GetType();
    if (type == GK_TYPE_BREP) {
        GkBrep* const made = new (context) GkBrep(static_cast<const GkBrep&>(object));
        if (!made) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        copy = made;
        return 1000;
    }
    if (type == GK_TYPE_POLY_BREP) {
        GkPolyBrep* const made = new (context) GkPolyBrep(static_cast<const GkPolyBrep&>(object));
        if (!made) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        copy = made;
        return 1000;
    }
    return 1001;
}

unsigned long my_find_empty_smooth_group(unsigned long used)
{
    for (unsigned int bit = 0; bit < 32; ++bit) {
        unsigned long const value = 1UL << bit;
        if (!(used & value))
            return value;
    }
    return 0x8000;
}

CFilletTarget::CFilletTarget()
    : TagAttribute(nullptr), ObjectType(0), EdgeIndex(0), VertexIndex(0), SelectionPoint(0.0, 0.0, 0.0),
      StartLaw(0.0), EndLaw(1.0)
{
}

CFilletTarget::CFilletTarget(const CFilletTarget& other)
    : TagAttribute(nullptr), ObjectType(other.ObjectType), EdgeIndex(other.EdgeIndex),
      VertexIndex(other.VertexIndex), SelectionPoint(other.SelectionPoint), StartLaw(other.StartLaw),
      EndLaw(other.EndLaw)
{
}

CFilletTarget& CFilletTarget::operator=(const CFilletTarget& other)
{
    ObjectType = other.ObjectType;
    EdgeIndex = other.EdgeIndex;
    VertexIndex = other.VertexIndex;
    SelectionPoint = other.SelectionPoint;
    StartLaw = other.StartLaw;
    EndLaw = other.EndLaw;
    return *this;
}

CFilletSet::CFilletSet()
    : Modified(0), Active(1), EvaluateFilletsNow(0), CrossSectionType(0), BlendScale(1.5), SolverType(0),
      LawBlendingType(0), Radii(0, nullptr, 0), Parameters(0, nullptr, 0), Targets(0, nullptr, 0),
      SelectionGroup(nullptr)
{
}

// The radii, parameters and targets go with their arrays; the selection group
// is the set's own.
CFilletSet::~CFilletSet() { delete SelectionGroup; }

namespace {

// The tolerances of a meshing run, as the debug file records them.
void my_write_tolerance_file(FILE* file, const CMeshingData& t)
{
    std::fprintf(file, "Brep Tessellation Tolerances\n");
    std::fprintf(file, " FaceAngleTol = %14.14lf\n", t.FaceAngleTol);
    std::fprintf(file, " EdgeAngleTol = %14.14lf\n", t.EdgeAngleTol);
    std::fprintf(file, " FaceChordHeightTol = %14.14lf\n", t.FaceChordHeightTol);
    std::fprintf(file, " EdgeChordHeightTol = %14.14lf\n", t.EdgeChordHeightTol);
    std::fprintf(file, " MaxEdgeLength = %14.14lf\n", t.MaxEdgeLength);
    std::fprintf(file, " MaxAspectRatio = %14.14lf\n", t.MaxAspectRatio);
    std::fprintf(file, " MinEdgeLengthRatioUV = %14.14lf\n", t.MinEdgeLengthRatioUV);
}

// A planar face bounded by one closed elliptic edge gets a vertex at the
// ellipse's centre, so that the disc is meshed around it rather than as a
// fan from one point of its rim.
void my_add_disc_centres(GkBrep& brep, const GkTA<GkFace*>& faces)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* const face = faces[i];
        const GkSurface* const surface = face->GetSurface();
        if (!surface || !surface->IsKindOf(GK_TYPE_PLANE))
            continue;
        GkTA<GkEdge*> edges(*brep.GetContext());
        face->GetEdges(edges);
        if (edges.GetSize() != 1 || !edges[0]->IsClosed() || !edges[0]->GetCurve())
            continue;
        GkCurve* analytic = nullptr;
        if (edges[0]->GetCurve()->CreateAnalyticCurve(*face->GetContext(), edges[0]->GetInterval(), analytic) !=
                1000 ||
            !analytic)
            continue;
        std::unique_ptr<GkCurve> owned(analytic);
        if (!analytic->IsKindOf(GK_TYPE_ELLIPSE))
            continue;
        GkAxis2Placement placement;
        double a = 0.0, b = 0.0;
        if (static_cast<GkEllipse*>(analytic)->GetCanonical(placement, a, b) != 1000)
            continue;
        GkLoop* loop = nullptr;
        GkVertex* vertex = nullptr;
        brep.MakeVertexLoop(face, placement.GetOrigin(), loop, vertex);
    }
}

long my_rebuild_trims(GkFace* face)
{
    double a, b, c, d, e, f;
    return face->CreateTrimCurves(1, nullptr, nullptr, a, b, c, d, e, f);
}

} // namespace

long GkInterface::MeshBrep(const GkBrep* brep, GkPolygonOutputCallback& output, const CMeshingData& tolerances,
                           int debug)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    try {
        const GkContext& context = *brep->GetContext();
        GkCurveTessDriver curveDriver(0, tolerances.EdgeChordHeightTol, tolerances.EdgeAngleTol,
                                      tolerances.MaxEdgeLength, 1e-5, 0);
        GkSurfaceTessDriver surfaceDriver(tolerances.FaceChordHeightTol, tolerances.FaceAngleTol,
                                          tolerances.MaxEdgeLength, 0.0, tolerances.MinEdgeLengthRatioUV,
                                          tolerances.MaxAspectRatio);
        // The tessellator takes the copy over in its first phase.
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*brep));
        if (!copy) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        GkTess tess(context, curveDriver, surfaceDriver);
        GkTA<GkFace*> faces(context);
        long status = copy->GetFaces(faces);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        my_add_disc_centres(*copy, faces);
        if (debug) {
            std::srand((unsigned)std::time(nullptr));
            long const n = std::rand() % 1024;
            char tolPath[64], brepPath[64];
            std::snprintf(tolPath, sizeof tolPath, "c:/Temp/Fillet/TessTol_%03ld.txt", n);
            std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Fillet/TessBrep_%03ld.txt", n);
            if (FILE* file = std::fopen(tolPath, "w+")) {
                my_write_tolerance_file(file, tolerances);
                std::fclose(file);
                copy->WriteToFile(brepPath, GK_FILE_TEXT, 1);
            }
        }
        int failed = 0;
        GkBrep* const working = copy.release();
        status = tess.Phase1SetupBrep(working, failed, nullptr);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        SmoothBrep(working);
        faces.ReSet();
        status = working->GetFaces(faces);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* const face = faces[i];
            output.SetMatID(face->GetUserIndex2());
            GkFaceuse* const upward = face->GetUpwardFaceuse();
            output.SetSmooth(upward ? upward->GetUserIndex1() : 0);
            if (tess.Phase2CreateFacePolygons(face) != 1000) {
                face->RemoveParameterSpaceCurves();
                if (my_rebuild_trims(face) != 1000) {
                    tess.Phase3DeleteFacePolygons(face);
                    continue;
                }
                if (tess.Phase2CreateFacePolygons(face) != 1000) {
                    tess.Phase3DeleteFacePolygons(face);
                    gkos_ErrorMessage(1024, "GkInterface", __LINE__, "Face Tessellate Failed");
                    continue;
                }
            }
            tess.OutputFacePolygons(face, output);
            tess.Phase3DeleteFacePolygons(face);
        }
        status = (long)output.CompletedPolygonOutput();
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        return 1000;
    } catch (...) {
        return 1001;
    }
}

long GkInterface::SmoothBrep(GkBrep* brep)
{
    if (!brep)
        return 1000;
    const GkContext& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (GkFaceuse* upward = faces[i]->GetUpwardFaceuse())
            upward->SetUserIndex1(0);
    GkTA<GkLoop*> loops(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkFace*> around(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* const face = faces[i];
        unsigned long used = 0;
        loops.ReSet();
        face->GetLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            edges.ReSet();
            loops[l]->GetEdges(edges);
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                around.ReSet();
                edges[e]->GetFaces(around);
                for (unsigned long k = 0; k < around.GetSize(); ++k)
                    if (around[k] != face)
                        if (GkFaceuse* upward = around[k]->GetUpwardFaceuse())
                            used |= upward->GetUserIndex1();
            }
        }
        if (GkFaceuse* upward = face->GetUpwardFaceuse())
            upward->SetUserIndex1(my_find_empty_smooth_group(used));
    }
    return 1000;
}
