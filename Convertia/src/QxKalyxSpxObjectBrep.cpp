#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"
#include "QxKalyxTrim.h"
#include "QxSpxCollection.h"
#include "QxStdAutoPtr.h"
#include "QxTopology.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkAttribute.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/geom.h"
#include "spx/iges.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// A build that failed or threw may have given some of the table's attributes
// to elements, which the B-rep then deletes with them; the ones no element
// took are still the convertor's. An attribute whose users cannot be listed
// is left to the B-rep: a leak at worst, never a second delete.
void my_DeleteUntaken(GkTA<GkAttribute*>& table)
{
    for (unsigned long i = 0; i < table.GetSize(); ++i) {
        GkAttribute* attribute = table[i];
        if (!attribute)
            continue;
        bool used = true;
        try {
            GkTA<GkAObject*> users(0, nullptr, 0);
            attribute->GetUsers(users);
            used = users.GetSize() != 0;
        } catch (std::bad_alloc const&) {
        }
        if (!used)
            delete attribute;
    }
}

} // namespace

QxKalyxShellConvertor::QxKalyxShellConvertor(QxSpxObjectToKalyx& converter, QxSpxSolidComponents const& store)
    : m_rConverter(converter),
      m_rStore(store),
      m_pImage(new (converter.GetContext()) GkBrepData(1)),
      m_Attributes(converter.GetContext()),
      m_bMarkup(false),
      m_bAttributesHandedOver(false)
{
}

QxKalyxShellConvertor::~QxKalyxShellConvertor()
{
    delete m_pImage;
    for (std::uint32_t i = 0; i < m_IndexLists.size(); ++i)
        delete m_IndexLists[i];
    // Until the kernel has built the B-rep the attributes have no users.
    if (!m_bAttributesHandedOver)
        for (unsigned long i = 0; i < m_Attributes.GetSize(); ++i)
            delete m_Attributes[i];
}

long QxKalyxShellConvertor::MarkupEdgesAndVertices()
{
    m_bMarkup = true;
    return 1000;
}

long QxKalyxShellConvertor::ConvertVertex(std::uint32_t vertex, double tolerance, unsigned long& index)
{
    auto* found = m_Vertices.find(vertex);
    if (found != m_Vertices.end()) {
        index = found->second;
        return FixVertexTolerance(index, tolerance);
    }
    point p;
    QXKALYXSPX_CHECK(m_rStore.GetVertex(vertex, p));
    GkVertexData record;
    record.m_Point = GkVector3d(p.x, p.y, p.z);
    record.m_dTolerance = tolerance;
    if (m_bMarkup)
        QXKALYXSPX_CHECK(Markup(vertex, record));
    index = m_pImage->m_pVertices->Add(record);
    m_IndexLists.clear();
    m_Vertices[vertex] = index;
    QXKALYXSPX_CHECK(QxFOIsOkay(m_Vertices));
    return 1000;
}

long QxKalyxShellConvertor::FixVertexTolerance(unsigned long vertex, double tolerance)
{
    GkVertexData& record = (*m_pImage->m_pVertices)[vertex];
    if (tolerance > record.m_dTolerance)
        record.m_dTolerance = tolerance;
    return 1000;
}

long QxKalyxShellConvertor::ConvertEdge(std::uint32_t edge, double tolerance, unsigned long& index)
{
    auto* found = m_Edges.find(edge);
    if (found != m_Edges.end()) {
        index = found->second;
        GkEdgeData& record = (*m_pImage->m_pEdges)[index];
        if (tolerance > record.m_dTolerance) {
            record.m_dTolerance = tolerance;
            QXKALYXSPX_CHECK(FixVertexTolerance(record.m_ulStartVertex, tolerance));
            QXKALYXSPX_CHECK(FixVertexTolerance(record.m_ulEndVertex, tolerance));
        }
        return 1000;
    }
    QxSpxSolidEdge const* source = m_rStore.GetEdge(edge);
    if (!source || !source->p_curve)
        return QxKalyxSpxReport(1006, __LINE__);
    GkBSplineCurve* curve = nullptr;
    QXKALYXSPX_CHECK(m_rConverter.ConvertCurve(3, source->p_curve, curve));
    GkEdgeData record;
    record.m_dTolerance = source->p_tolerance > tolerance ? source->p_tolerance : tolerance;
    record.m_ul3DCurve = m_pImage->m_p3DCurves->Add(curve);
    record.m_Interval = curve->GetNaturalInterval();
    QXKALYXSPX_CHECK(ConvertVertex(source->p_start_vertex, record.m_dTolerance, record.m_ulStartVertex));
    QXKALYXSPX_CHECK(ConvertVertex(source->p_end_vertex, record.m_dTolerance, record.m_ulEndVertex));
    if (m_bMarkup)
        QXKALYXSPX_CHECK(Markup(edge, record));
    index = m_pImage->m_pEdges->Add(record);
    m_IndexLists.clear();
    m_Edges[edge] = index;
    QXKALYXSPX_CHECK(QxFOIsOkay(m_Edges));
    return 1000;
}

long QxKalyxShellConvertor::ConvertLoop(std::uint32_t loop, bool, double tolerance)
{
    QxSpxSolidLoop const* source = m_rStore.GetLoop(loop);
    if (!source)
        return QxKalyxSpxReport(1006, __LINE__);
    unsigned long const loopIndex = m_pImage->m_pLoops->GetSize();
    if (source->IsVertexLoop()) {
        GkEUData use;
        use.m_ulKind = 1;
        QXKALYXSPX_CHECK(ConvertVertex(source->p_edge_uses[0]->p_index, tolerance, use.m_ulVertex));
        use.m_ulLoop = loopIndex;
        use.m_bOrientation = 1;
        use.m_ulUVCurve = GK_BREPDATA_NONE;
        GkLoopData record;
        record.m_ulKind = 1;
        record.m_ulVertex = use.m_ulVertex;
        record.m_ulFirstEdgeuse = m_pImage->m_pEdgeuses->Add(use);
        record.m_ulEdgeuseCount = 1;
        m_pImage->m_pLoops->Add(record);
        return 1000;
    }
    std::uint32_t const count = source->p_edge_uses.size();
    if (count == 0)
        return QxKalyxSpxReport(1001, __LINE__);
    GkLoopData record;
    record.m_ulKind = 0;
    record.m_ulFirstEdgeuse = m_pImage->m_pEdgeuses->GetSize();
    record.m_ulEdgeuseCount = count;
    m_pImage->m_pLoops->Add(record);
    for (std::uint32_t i = 0; i < count; ++i) {
        QxSpxSolidEdgeUse const* source_use = source->p_edge_uses[i];
        GkEUData use;
        if (source_use->p_is_edge) {
            use.m_ulKind = 0;
            QXKALYXSPX_CHECK(ConvertEdge(source_use->p_index, tolerance, use.m_ulEdge));
        } else {
            use.m_ulKind = 3;
            QXKALYXSPX_CHECK(ConvertVertex(source_use->p_index, tolerance, use.m_ulVertex));
        }
        use.m_ulLoop = loopIndex;
        use.m_bOrientation = source_use->p_sense ? 1 : 0;
        use.m_ulUVCurve = GK_BREPDATA_NONE;
        m_pImage->m_pEdgeuses->Add(use);
    }
    return 1000;
}

namespace {

// A face on a cylinder or a cone whose seam runs among its boundary is cut
// along it later, which costs a cut and a face. The seam may as well lie in
// the widest angle about the axis that the boundary leaves free: the copy of
// the surface turned about its axis so that it does, or none when the seam is
// there already or the boundary leaves too little free.
long my_SeamAwayFromFace(QxSpxSolidComponents const& store, QxSpxSolidFace const& face,
                         QxStdAutoPtr<QxSpxSurface>& turned)
{
    QxSpxSurface const* base = GetBaseSurface(face.p_surface);
    QxCoordinateSystem const* system = nullptr;
    if (base->GetMinorType() == 2)
        system = &static_cast<QxSpxCylinder const*>(base)->GetSystem();
    else if (base->GetMinorType() == 3)
        system = &static_cast<QxSpxCone const*>(base)->GetSystem();
    if (!system)
        return 1000;
    // Angles about the axis of the boundary's vertices and of points along
    // its edges, all with one transform.
    QxSpxStack toLocalSpace;
    rmatrix* toLocal = nullptr;
    if (system->GlobalToLocalTransform(toLocalSpace(), toLocal) != 1000)
        return 1000;
    std::vector<double> angles;
    auto add = [&](point const& p) {
        double a = 0.0, b = 0.0, c = 0.0;
        if (system->GlobalToLocal(toLocal, p, a, b, c) == 1000 && (a != 0.0 || b != 0.0))
            angles.push_back(std::atan2(b, a));
    };
    for (std::uint32_t i = 0; i < face.p_loops.size(); ++i) {
        QxSpxSolidLoop const* loop = store.GetLoop(face.p_loops[i]);
        if (!loop)
            return 1000;
        for (std::uint32_t k = 0; k < loop->p_edge_uses.size(); ++k) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[k];
            point p;
            if (!use->p_is_edge) {
                if (store.GetVertex(use->p_index, p) == 1000)
                    add(p);
                continue;
            }
            QxSpxSolidEdge const* edge = store.GetEdge(use->p_index);
            double t0 = 0.0, t1 = 0.0;
            if (!edge || !edge->p_curve || !edge->p_curve->CanEvaluate() ||
                edge->p_curve->GetParameterRange(t0, t1) != 1000)
                return 1000;
            for (int j = 0; j <= 8; ++j)
                if (edge->p_curve->Evaluate(t0 + (t1 - t0) * j / 8.0, p) == 1000)
                    add(p);
        }
    }
    if (angles.size() < 2)
        return 1000;
    std::sort(angles.begin(), angles.end());
    double const pi = 3.14159265358979323846;
    double gap = angles.front() + 2.0 * pi - angles.back(), from = angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i)
        if (angles[i] - angles[i - 1] > gap) {
            gap = angles[i] - angles[i - 1];
            from = angles[i - 1];
        }
    // Less than a twelfth free is no room to be sure of; a seam already in
    // the free angle stays.
    double const seam = std::fmod(0.0 - from + 4.0 * pi, 2.0 * pi);
    if (gap < pi / 6.0 || (seam > 0.05 * gap && seam < 0.95 * gap))
        return 1000;
    double const turn = from + 0.5 * gap;
    // The turn about the axis on the global axes, row by row, and the shift
    // that keeps the axis in place.
    point const x = system->GetXAxis(), y = system->GetYAxis(), z = system->GetZAxis(), o = system->GetOrigin();
    double const c = std::cos(turn), sn = std::sin(turn);
    double const axes[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
    double const local[3][3] = {{c, -sn, 0.0}, {sn, c, 0.0}, {0.0, 0.0, 1.0}};
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    sum += axes[k][i] * local[k][l] * axes[l][j];
            r[3 * i + j] = sum;
        }
    double const shifted[3] = {r[0] * o.x + r[1] * o.y + r[2] * o.z, r[3] * o.x + r[4] * o.y + r[5] * o.z,
                               r[6] * o.x + r[7] * o.y + r[8] * o.z};
    QxSpxStack workspace;
    rmatrix* matrix = nullptr;
    QXKALYXSPX_CHECK(MakeRawTransform(workspace(), matrix));
    if (N_igs124(r, o.x - shifted[0], o.y - shifted[1], o.z - shifted[2], matrix, workspace()) != 0)
        return 1000;
    QxSpxSurface* copy = nullptr;
    QXKALYXSPX_CHECK(face.p_surface->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    if (copy->Transform(matrix) != 1000)
        return 1000;
    turned.reset(held.release());
    return 1000;
}

} // namespace

long QxKalyxShellConvertor::ConvertFace(std::uint32_t face, unsigned long& index)
{
    auto* found = m_Faces.find(face);
    if (found != m_Faces.end()) {
        index = found->second;
        return 1000;
    }
    QxSpxSolidFace const* source = m_rStore.GetFace(face);
    if (!source || !source->p_surface)
        return QxKalyxSpxReport(1006, __LINE__);
    GkSurface* surface = nullptr;
    bool nurbsParameterisation = false;
    QxStdAutoPtr<QxSpxSurface> turned;
    QXKALYXSPX_CHECK(my_SeamAwayFromFace(m_rStore, *source, turned));
    QXKALYXSPX_CHECK(m_rConverter.ConvertSurface(turned.get() ? turned.get() : source->p_surface, surface,
                                                 nurbsParameterisation));
    GkFaceData record;
    record.m_ulSurface = m_pImage->m_pSurfaces->Add(surface);
    record.m_UVDomain = surface->GetNaturalUVDomain();
    record.m_bNaturallyTrimmed = 0;
    record.m_dTolerance = source->p_tolerance > m_rConverter.Get3dTolerance() ? source->p_tolerance : 0.0;
    record.m_ulFirstLoop = m_pImage->m_pLoops->GetSize();
    QxStdVector<std::uint32_t> loops(source->p_loops);
    QXKALYXSPX_CHECK(QxFOIsOkay(loops));
    if (!source->p_first_loop_outer) {
        // The image takes its first loop as the outer one.
        for (std::uint32_t i = 0; i < loops.size(); ++i) {
            QxSpxSolidLoop const* loop = m_rStore.GetLoop(loops[i]);
            if (loop && !loop->IsVertexLoop()) {
                std::uint32_t first = loops[0];
                loops[0] = loops[i];
                loops[i] = first;
                break;
            }
        }
    }
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        QXKALYXSPX_CHECK(ConvertLoop(loops[i], nurbsParameterisation, record.m_dTolerance));
    record.m_ulLoopCount = loops.size();
    QXKALYXSPX_CHECK(ConvertAttributes(source->p_attributes.get(), record));
    index = m_pImage->m_pFaces->Add(record);
    m_IndexLists.clear();
    m_Faces[face] = index;
    QXKALYXSPX_CHECK(QxFOIsOkay(m_Faces));
    return 1000;
}

long QxKalyxShellConvertor::ConvertShell(QxSpxShell const* shell, bool twoSided, bool orientation, bool flip)
{
    bool const invert = orientation ? flip : !flip;
    GkShellData record;
    record.m_ulKind = 0;
    record.m_bFaceuseShell = 1;
    record.m_ulFirstFaceuse = m_pImage->m_pFaceuses->GetSize();
    QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
    unsigned long count = 0;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        GkFaceuseData use;
        QXKALYXSPX_CHECK(ConvertFace(faces[i].first, use.m_ulFace));
        bool sense = faces[i].second != invert;
        use.m_bOrientation = sense ? 1 : 0;
        m_pImage->m_pFaceuses->Add(use);
        ++count;
        if (twoSided) {
            use.m_bOrientation = sense ? 0 : 1;
            m_pImage->m_pFaceuses->Add(use);
            ++count;
        }
    }
    record.m_ulFaceuseCount = count;
    QXKALYXSPX_CHECK(ConvertAttributes(shell->GetFirstAttribute(), record));
    m_pImage->m_pShells->Add(record);
    m_IndexLists.clear();
    return 1000;
}

long QxKalyxShellConvertor::TurnClosedShells(QxStdVector<std::uint32_t> const& shells)
{
    m_TurnedShells = shells;
    QXKALYXSPX_CHECK(QxFOIsOkay(m_TurnedShells));
    return 1000;
}

long QxKalyxShellConvertor::ConvertBrep(QxSpxBrep const* brep)
{
    GkRegionData region;
    region.m_ulFirstShell = m_pImage->m_pShells->GetSize();
    unsigned long shells = 0;
    if (brep->IsOpenShell()) {
        QxStdVector<QxSpxShell*> const& open = brep->GetOpenShells();
        for (std::uint32_t i = 0; i < open.size(); ++i, ++shells)
            QXKALYXSPX_CHECK(ConvertShell(open[i], true, true, false));
        region.m_bVoid = 1;
    } else {
        QxStdVector<QxStdPair<QxSpxShell*, bool> > const& closed = brep->GetClosedShells();
        if (closed.size() >= 2 && !brep->IsFirstShellOuter())
            return QxKalyxSpxReport(1001, __LINE__);
        for (std::uint32_t i = 0; i < closed.size(); ++i, ++shells) {
            bool const turned =
                std::find(m_TurnedShells.begin(), m_TurnedShells.end(), i) != m_TurnedShells.end();
            QXKALYXSPX_CHECK(ConvertShell(closed[i].first, false, closed[i].second, turned));
        }
        region.m_bVoid = 0;
    }
    region.m_ulShellCount = shells;
    m_pImage->m_pRegions->Add(region);
    ++m_pImage->m_ulRegionCount;
    return 1000;
}

long FixUpEdgeuseLists(GkBrepData* image)
{
    GkSArray<GkEUData>& uses = *image->m_pEdgeuses;
    // The uses of each edge, in record order; a third use makes the edge
    // non-manifold, which the image cannot say, so the B-rep fails and the
    // caller falls back to faces.
    QxStdMap<unsigned long, QxStdVector<unsigned long> > byEdge;
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i].m_ulKind == 0) {
            QxStdVector<unsigned long>& list = byEdge[uses[i].m_ulEdge];
            QXKALYXSPX_CHECK(QxFOIsOkay(byEdge));
            list.push_back(i);
            QXKALYXSPX_CHECK(QxFOIsOkay(list));
        }
    for (auto* entry = byEdge.begin(); entry != byEdge.end(); ++entry) {
        QxStdVector<unsigned long> const& list = entry->second;
        auto mate = [](unsigned long k) { return -static_cast<long>(k) - 1; };
        if (list.size() == 1) {
            GkEUData& u = uses[list[0]];
            u.m_lNext = mate(list[0]);
            u.m_lMateNext = static_cast<long>(list[0]);
        } else if (list.size() == 2) {
            unsigned long a = list[0], b = list[1];
            if (uses[a].m_bOrientation == uses[b].m_bOrientation) {
                uses[a].m_lNext = mate(a);
                uses[a].m_lMateNext = static_cast<long>(b);
                uses[b].m_lNext = mate(b);
                uses[b].m_lMateNext = static_cast<long>(a);
            } else {
                uses[a].m_lNext = mate(a);
                uses[a].m_lMateNext = mate(b);
                uses[b].m_lNext = static_cast<long>(a);
                uses[b].m_lMateNext = static_cast<long>(b);
            }
        } else {
            return QxKalyxSpxReport(1001, __LINE__);
        }
        (*image->m_pEdges)[entry->first].m_lPrimaryEdgeuse = static_cast<long>(list[0]);
    }
    return 1000;
}

long QxKalyxShellConvertor::ConvertBrep(QxSpxBrep const* brep, GkBrep*& result)
{
    if (!m_pImage)
        return QxKalyxSpxReport(1002, __LINE__);
    GkContext const& context = m_rConverter.GetContext();
    QxStdVector<QxSpxShell const*> shells;
    QXKALYXSPX_CHECK(brep->GetShells(shells));
    QXKALYXSPX_CHECK(QxFOIsOkay(shells));
    std::uint32_t faceCount = 0;
    for (std::uint32_t i = 0; i < shells.size(); ++i)
        faceCount += shells[i]->GetFaces().size();
    if (faceCount == 1 && m_rStore.GetNumberLoops() == 0) {
        // A closed face without edges (a whole sphere or torus).
        QxStdVector<QxSpxTrimmedSurface*> faces;
        long status = brep->MakeTrimmedSurfacesLog(faces, &m_rConverter.GetLogger());
        long checked = QxFOIsOkay(faces);
        if (status == 1000)
            status = checked;
        GkBrep* made = nullptr;
        if (status == 1000)
            status = faces.size() == 1 ? m_rConverter.ConvertTrimmedSurface(faces[0], made)
                                       : qx_assert2(false, __FILE__, __LINE__, 1005);
        for (std::uint32_t i = 0; i < faces.size(); ++i)
            delete faces[i];
        QXKALYXSPX_CHECK(status);
        QxStdAutoPtr<GkBrep> held(made);
        QXKALYXSPX_CHECK(made->FindAndSetInfiniteRegion(nullptr));
        result = held.release();
        return 1000;
    }
    // As for one face (see ConvertTrimmedSurface), for all of them at once
    // (a face of a real B-rep may need more than the allowance of a single
    // trimmed surface, the whole B-rep far less than all of them together):
    // a B-rep that spends it fails and goes to the face fallback.
    GkSolveBudget budget(QXKALYXSPX_FACE_SOLVE_STEPS * (faceCount ? faceCount : 1));
    double tolerance = m_rConverter.Get3dTolerance();
    minmaxbox box;
    QXKALYXSPX_CHECK(brep->GetMinMaxBox(box));
    double diagonal = 0.0;
    G_boxdia(&box, &diagonal);
    // A box of no size (a point, or a box the file got wrong) says nothing
    // about the part's scale: the 3D tolerance stays the working tolerance.
    if (diagonal > 1e-12) {
        if (diagonal / 1000.0 < tolerance)
            tolerance = diagonal / 1000.0;
        if (1e-6 * diagonal > tolerance)
            tolerance = 1e-6 * diagonal;
    }
    m_pImage->m_dTolerance = tolerance;
    m_pImage->m_ulStartRegion = m_pImage->m_pRegions->GetSize();
    m_pImage->m_ulRegionCount = 0;
    m_pImage->m_bManifold = brep->IsOpenShell() ? 0 : 1;
    QXKALYXSPX_CHECK(ConvertBrep(brep));
    QXKALYXSPX_CHECK(FixUpEdgeuseLists(m_pImage));
    QxStdAutoPtr<GkBrep> made(new (context) GkBrep);
    if (!made.get())
        return QxKalyxSpxReport(1002, __LINE__);
    made->SetTolerance(tolerance);
    // From here the kernel may have given attributes to elements, which
    // then delete them: the convertor lets go of the table whatever comes.
    m_bAttributesHandedOver = true;
    long built = 1000;
    try {
        built = made->MakeTopologyFromData(m_pImage, m_Attributes, 0, 1);
    } catch (std::bad_alloc const&) {
        my_DeleteUntaken(m_Attributes);
        throw;
    }
    if (built != 1000)
        my_DeleteUntaken(m_Attributes);
    QXKALYXSPX_CHECK(built);
    GkTA<GkFace*> newFaces(context);
    // A face that circles a periodic surface without touching its seam (a
    // band between two circles) cannot be split by the trimming tools yet;
    // the kernel takes the face whole, and the face checks below judge it.
    long split = QxKalyxTrimmingTools::SplitAtSeams(context, tolerance, made.get(), newFaces, 0);
    if (split == 1000)
        split = QxKalyxTrimmingTools::SplitAtPoles(context, tolerance, made.get());
    if (split != 1000)
        QXKALYXSPX_CHECK(m_rConverter.GetLogger().SendWithReason(QX_MESSAGE_INFO, "Faces kept whole at their seams", split));
    GkTA<GkFace*> faces(context);
    QXKALYXSPX_CHECK(made->GetFaces(faces));
    // The loop orientations the order repair measured on a face it left
    // alone are the ones the face check would measure again.
    GkTA<unsigned long> measuredCounts(context);
    GkTA<GkOrTy> measured(context);
    GkTA<GkOrTy> faceMeasured(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        int changed = 0;
        QXKALYXSPX_CHECK(QxKalyxTrimmingTools::CreateUVTrimCurves(faces[i]));
        int held = 0;
        QXKALYXSPX_CHECK(QxKalyxTrimmingTools::KeepTrimsInsideTheirSides(faces[i], held));
        QXKALYXSPX_CHECK(QxKalyxTrimmingTools::FixMisplacedEdgeOnSeam(faces[i], changed));
        QXKALYXSPX_CHECK(QxKalyxTrimmingTools::FixTrimLoopOrder(faces[i], changed, faceMeasured));
        measuredCounts.Add(faceMeasured.GetSize());
        for (unsigned long k = 0; k < faceMeasured.GetSize(); ++k)
            measured.Add(faceMeasured[k]);
    }
    QXKALYXSPX_CHECK(
        QxKalyxTrimmingTools::CheckFaces(faces, tolerance, tolerance, measuredCounts, measured));
    QXKALYXSPX_CHECK(QxKalyxTrimmingTools::AdjustBrepTolerance(made.get()));
    QXKALYXSPX_CHECK(made->ValidatePointers());
    QXKALYXSPX_CHECK(made->FindAndSetInfiniteRegion(nullptr));
    QXKALYXSPX_CHECK(m_rConverter.ConvertAttributes(brep, made.get()));
    if (budget.IsSpent())
        return QxKalyxSpxReport(GkSolveBudget::kSpent, __LINE__);
    result = made.release();
    return 1000;
}

namespace {

// Writers do not agree on which way a void's shell is recorded: some turn a
// shell that already faces into its cavity a second time, and the cavity
// would then be added to the solid instead of taken away. Whatever the file
// says, a void shell must face into the cavity it bounds, so that the
// cavity, measured from its own side, has a positive volume; the shells
// (by index among the closed shells) that fail this are listed.
long my_FindTurnedVoids(QxSpxBrep const* brep, GkBrep const* made, QxStdVector<std::uint32_t>& turned)
{
    if (brep->IsOpenShell() || !brep->IsFirstShellOuter())
        return 1000;
    std::uint32_t const count = brep->GetClosedShells().size();
    if (count < 2)
        return 1000;
    GkContext const& context = *made->GetContext();
    GkTA<GkRegion*> regions(context);
    QXKALYXSPX_CHECK(made->GetRegions(regions));
    // The image gives the infinite region, the solid, then one region per
    // void shell in order; anything else is left as built.
    if (regions.GetSize() != count + 1)
        return 1000;
    GkExtent3d box;
    if (made->CalculateBoundingBox(box, 0) != 1000)
        return 1000;
    GkVector3d const centre = 0.5 * (box.GetMin() + box.GetMax());
    GkTA<GkVector3d> moments(context);
    for (std::uint32_t r = 2; r <= count; ++r) {
        GkRegion const* region = regions[r];
        if (!region->IsVoid() || region == made->GetInfiniteRegion())
            continue;
        double area = 0.0;
        double volume = 0.0;
        // Only the sign is wanted: a coarse accuracy will do. A cavity that
        // cannot be measured is left as the file has it.
        if (region->ComputePreciseProperties(1e-3, centre, 0.0, area, volume, moments) != 1000)
            continue;
        if (volume < 0.0) {
            turned.push_back(r - 1);
            QXKALYXSPX_CHECK(QxFOIsOkay(turned));
        }
    }
    return 1000;
}

} // namespace

long QxSpxObjectToKalyx::ConvertBrep(QxSpxBrep const* brep, GkBrep*& result)
{
    if (!brep)
        return QxKalyxSpxReport(1006, __LINE__);
    GkBrep* made = nullptr;
    {
        QxKalyxShellConvertor convertor(*this, brep->GetComponents());
        QXKALYXSPX_CHECK(convertor.ConvertBrep(brep, made));
    }
    QxStdAutoPtr<GkBrep> held(made);
    QxStdVector<std::uint32_t> turned;
    QXKALYXSPX_CHECK(my_FindTurnedVoids(brep, made, turned));
    if (turned.size() != 0) {
        QxKalyxShellConvertor convertor(*this, brep->GetComponents());
        QXKALYXSPX_CHECK(convertor.TurnClosedShells(turned));
        // Should the turned build fail, the B-rep stays as first built.
        GkBrep* turnedMade = nullptr;
        if (convertor.ConvertBrep(brep, turnedMade) == 1000)
            held.reset(turnedMade);
        made = held.get();
    }
    QXKALYXSPX_CHECK(made->ValidatePointers());
    QXKALYXSPX_CHECK(ValidateLoopusePointer(made));
    result = held.release();
    return 1000;
}

long QxSpxObjectToKalyx::ConvertBrep(QxSpxBrep const* brep, GkTopology*& result)
{
    GkBrep* made = nullptr;
    QXKALYXSPX_CHECK(ConvertBrep(brep, made));
    result = made;
    return 1000;
}

long MergeMarkedBreps(GkContext const&, GkBrep*&, GkBrep*)
{
    return QxKalyxSpxReport(2328, __LINE__);
}

namespace {

// One part of a non-manifold B-rep, its edges and vertices marked with the
// store indexes they came from, so that parts could be joined where they
// share them.
long my_ConvertMarkedPart(QxSpxObjectToKalyx& converter, QxSpxSolidComponents const& store, QxSpxBrep const* part,
                          QxStdVector<GkBrep*>& made)
{
    QxKalyxShellConvertor convertor(converter, store);
    QXKALYXSPX_CHECK(convertor.MarkupEdgesAndVertices());
    GkBrep* brep = nullptr;
    QXKALYXSPX_CHECK(convertor.ConvertBrep(part, brep));
    QXKALYXSPX_CHECK(QxKalyxSpxAppend(made, brep));
    QXKALYXSPX_CHECK(brep->ValidatePointers());
    return 1000;
}

template <class T> long my_RemoveMarks(GkTA<T*> const& elements)
{
    for (unsigned long i = 0; i < elements.GetSize(); ++i)
        while (GkAttribute* mark = elements[i]->FindAttribute(9509))
            elements[i]->RemoveAttribute(mark, 0);
    return 1000;
}

} // namespace

long QxSpxObjectToKalyx::ConvertNMTBrep(QxSpxNMTBrep const* nmt, GkBrep*& result)
{
    if (!nmt)
        return QxKalyxSpxReport(1006, __LINE__);
    QxStdVector<GkBrep*> made;
    QxKalyxSpxOwned<GkBrep> owned{made};
    QxStdVector<QxSpxBrep*> const& breps = nmt->GetBreps();
    for (std::uint32_t i = 0; i < breps.size(); ++i)
        QXKALYXSPX_CHECK(my_ConvertMarkedPart(*this, nmt->GetComponents(), breps[i], made));
    // Each face of a non-manifold shell becomes a sheet of its own.
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells = nmt->GetNMTShells();
    for (std::uint32_t i = 0; i < shells.size(); ++i) {
        QxSpxShell const* shell = shells[i].first;
        QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
        for (std::uint32_t j = 0; j < faces.size(); ++j) {
            QxStdVector<QxSpxFaceUse> entry;
            entry.push_back(faces[j]);
            QXKALYXSPX_CHECK(QxFOIsOkay(entry));
            QxStdAutoPtr<QxSpxShell> single(new QxSpxShell(shell->GetComponents()));
            QxStdAutoPtr<QxSpxBrep> sheet(new QxSpxBrep(shell->GetComponents()));
            if (!single.get() || !sheet.get())
                return QxKalyxSpxReport(1002, __LINE__);
            QXKALYXSPX_CHECK(single->SetFaces(entry, true, false));
            QXKALYXSPX_CHECK(sheet->CreateOpenShell(single.get()));
            QXKALYXSPX_CHECK(my_ConvertMarkedPart(*this, shell->GetComponents(), sheet.get(), made));
        }
    }
    if (made.size() == 0)
        return QxKalyxSpxReport(1001, __LINE__);
    for (std::uint32_t i = 1; i < made.size(); ++i)
        QXKALYXSPX_CHECK(MergeMarkedBreps(m_rContext, made[0], made[i]));
    GkBrep* brep = made[0];
    QXKALYXSPX_CHECK(brep->ValidatePointers());
    GkTA<GkEdge*> edges(m_rContext);
    GkTA<GkVertex*> vertices(m_rContext);
    QXKALYXSPX_CHECK(brep->GetEdges(edges));
    QXKALYXSPX_CHECK(brep->GetVertices(vertices));
    QXKALYXSPX_CHECK(my_RemoveMarks(edges));
    QXKALYXSPX_CHECK(my_RemoveMarks(vertices));
    made.clear();
    result = brep;
    return 1000;
}

long QxSpxObjectToKalyx::ConvertNMTBrep(QxSpxNMTBrep const* nmt, GkTopology*& result)
{
    GkBrep* made = nullptr;
    QXKALYXSPX_CHECK(ConvertNMTBrep(nmt, made));
    result = made;
    return 1000;
}
