// Planar loops sorted by containment into outer loops, holes and islands,
// then handed back grouped by face or lifted onto a surface.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

#include <cstdio>

namespace {

// Builds a tree of planar loops in which a loop hangs below one that contains it, so that levels
// alternate between outer loops, holes and islands. Loops are added below a root, SortChildren
// nests them by testing a point of one loop against a trimmed face built from another, and
// ExtractContainedOuterLoops then takes the islands out as outer loops of their own. After that a
// node with its holes can give up its curves through ReleaseLoops or be lifted onto a surface.
// Nodes own their curves, children and test face. The counter numbers the nodes for PrintTree.
unsigned int id_counter = 1;

long my_Append(QxStdVector<QxLoopTree*>& list, QxLoopTree* node)
{
    list.push_back(node);
    return QxFOIsOkay(list);
}

// Whether node lies somewhere below ancestor.
bool my_IsBelow(QxLoopTree* node, QxLoopTree* ancestor)
{
    QxStdVector<QxLoopTree*>& children = ancestor->GetChildren();
    for (std::uint32_t i = 0; i < children.size(); ++i)
        if (children[i] == node || my_IsBelow(node, children[i]))
            return true;
    return false;
}

} // namespace

QxLoopTree::QxLoopTree(GkContext& context, double tolerance)
    : m_bRoot(true), m_pContext(&context), m_dTolerance(tolerance), m_aCurves(context), m_aChildren(),
      m_pBrep(nullptr), m_pFace(nullptr), m_iId(id_counter++), m_lStatus(1000)
{
}

QxLoopTree::QxLoopTree(GkContext& context, double tolerance, GkTA<GkBSplineCurve*>& curves, unsigned int first,
                       unsigned int last)
    : m_bRoot(false), m_pContext(&context), m_dTolerance(tolerance), m_aCurves(context), m_aChildren(),
      m_pBrep(nullptr), m_pFace(nullptr), m_iId(id_counter++), m_lStatus(1000)
{
    // A bad range comes from the host: it is reported, the node takes no
    // curves and answers 1005 when it is added to a tree.
    m_lStatus = qx_assert2(first < last && last <= curves.GetSize(), "QxKalyxTrim", __LINE__, 1005);
    if (m_lStatus != 1000)
        return;
    // From here on the node owns these curves and its destructor deletes them, so the caller must
    // not. After a bad range they stay with the caller.
    for (unsigned int i = first; i < last; ++i)
        m_aCurves.Add(curves[i]);
}

QxLoopTree::~QxLoopTree()
{
    for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
        delete m_aCurves[i];
    if (QxFOIsOkay(m_aChildren) == 1000)
        for (std::uint32_t i = 0; i < m_aChildren.size(); ++i)
            delete m_aChildren[i];
    // The face is part of this brep, so m_pFace is not deleted separately.
    delete m_pBrep;
}

long QxLoopTree::AddChild(QxLoopTree* child)
{
    if (!child)
        QXTRIM_FAIL(1006);
    // A refused child is not put in the list and so remains the caller's to delete.
    if (child->m_lStatus != 1000)
        QXTRIM_FAIL(child->m_lStatus);
    QXTRIM_CHECK(my_Append(m_aChildren, child));
    return 1000;
}

long QxLoopTree::ReleaseAllChildren(QxStdVector<QxLoopTree*>& list)
{
    QXTRIM_CHECK(QxFOIsOkay(m_aChildren));
    // Empties the tree from the bottom up, last child first, so that the nodes arrive in list
    // without children. A root with children A, holding B, and C gives C, B, A. A node is appended
    // before it is popped, so it is always in some list.
    while (m_aChildren.size() != 0) {
        QxLoopTree* child = m_aChildren.back();
        QXTRIM_CHECK(child->ReleaseAllChildren(list));
        QXTRIM_CHECK(my_Append(list, child));
        m_aChildren.pop_back();
        QXTRIM_CHECK(QxFOIsOkay(m_aChildren));
    }
    return 1000;
}

long QxLoopTree::FindOuterLoops(QxStdVector<QxLoopTree*> const& list, QxStdVector<QxLoopTree*>& outers)
{
    QXTRIM_CHECK(QxFOIsOkay(list));
    // A loop goes to the first container found, which need not be the closest. With A around B
    // around C, and the list in that order, B and C both become children of A; SortChildren on A
    // then puts C under B.
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        QxLoopTree* found = nullptr;
        for (std::uint32_t j = 0; j < list.size() && !found; ++j) {
            // A loop already nested under this one cannot also contain it
            // (two loops that contain each other would make a cycle).
            if (j == i || my_IsBelow(list[j], list[i]))
                continue;
            bool contained = false;
            QXTRIM_CHECK(list[j]->SimpleContainmentCheck(list[i], contained));
            if (contained)
                found = list[j];
        }
        if (found)
            QXTRIM_CHECK(found->AddChild(list[i]));
        else
            QXTRIM_CHECK(my_Append(outers, list[i]));
    }
    return 1000;
}

long QxLoopTree::SortChildren()
{
    QxStdVector<QxLoopTree*> list;
    // Releasing the children leaves m_aChildren empty, so it can take the outermost loops of the
    // new sort. Each level sorts only what lies below its node, so the recursion ends.
    QXTRIM_CHECK(ReleaseAllChildren(list));
    QXTRIM_CHECK(FindOuterLoops(list, m_aChildren));
    for (std::uint32_t i = 0; i < m_aChildren.size(); ++i)
        QXTRIM_CHECK(m_aChildren[i]->SortChildren());
    return 1000;
}

long QxLoopTree::GetFace(GkFace*& face)
{
    // The face is built once, on a flat rectangle around the loop at the height of its first
    // point, and kept for later containment tests.
    face = m_pFace;
    if (m_pFace)
        return 1000;
    if (m_bRoot || m_aCurves.GetSize() == 0)
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    GkContext const& context = *m_pContext;
    GkVector3d start, unused;
    QXTRIM_CHECK(m_aCurves[0]->GetEnds(start, unused, nullptr, nullptr));
    double const z = start.z;
    GkExtent3d box;
    GkTA<unsigned long> sizes(context);
    GkTA<GkCurve*> copies(context);
    GkTA<GkOrTy> orientations(context);
    long status = 1000;
    for (unsigned long i = 0; i < m_aCurves.GetSize() && status == 1000; ++i) {
        GkExtent3d b;
        status = m_aCurves[i]->CalculateBoundingBox(m_aCurves[i]->GetNaturalInterval(), &b, nullptr);
        if (status != 1000)
            break;
        if (i == 0)
            box = b;
        else
            box.Union(b, box);
        // The trimming gets copies, because the node's own curves are still needed for
        // ReleaseLoops and the lifting.
        GkBSplineCurve* copy = new (context) GkBSplineCurve(*m_aCurves[i]);
        if (!copy) {
            status = 1002;
            break;
        }
        copies.Add(copy);
        orientations.Add(1);
    }
    GkBSplineSurface* plane = nullptr;
    if (status == 1000) {
        GkVector3d const lo = box.GetMin(), hi = box.GetMax();
        status = GkBSplineSurface::CreateBilinearSurface(context, GkVector3d(lo.x, lo.y, z), GkVector3d(lo.x, hi.y, z),
                                                         GkVector3d(hi.x, lo.y, z), GkVector3d(hi.x, hi.y, z), plane);
    }
    if (status != 1000) {
        for (unsigned long i = 0; i < copies.GetSize(); ++i)
            delete copies[i];
        QXTRIM_FAIL(status);
    }
    sizes.Add(copies.GetSize());
    GkTA<GkVector3d> none(context);
    GkBrep* brep = nullptr;
    QXTRIM_CHECK(QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(context, m_dTolerance, sizes, copies,
                                                                      orientations, none, plane,
                                                                      plane->GetNaturalUVDomain(), 1, 1, 0, 0,
                                                                      m_dTolerance, brep));
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    // The containment test needs a single face to ask, so any other number counts as a failure.
    if (faces.GetSize() != 1) {
        delete brep;
        QXTRIM_FAIL(1001);
    }
    m_pBrep = brep;
    m_pFace = faces[0];
    face = m_pFace;
    return 1000;
}

long QxLoopTree::SimpleContainmentCheck(QxLoopTree* other, bool& contained)
{
    contained = false;
    // A root contains every loop and no other node contains a root; neither has to build a face
    // for that.
    if (m_bRoot) {
        contained = true;
        return 1000;
    }
    if (other->m_bRoot)
        return 1000;
    GkFace* face = nullptr;
    QXTRIM_CHECK(GetFace(face));
    if (other->m_aCurves.GetSize() == 0)
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    GkVector3d P, unused;
    // One point stands for the whole loop, which is enough only if the loops do not cross each
    // other.
    QXTRIM_CHECK(other->m_aCurves[0]->GetEnds(P, unused, nullptr, nullptr));
    GkSurface const* surface = face->GetSurface();
    GkSolutionArray solutions;
    // A tolerance of 0.01 gives a bound of 1.0; a point for which the solve finds nothing on the
    // plane counts as not contained.
    double const bound = 100.0 * m_dTolerance;
    QXTRIM_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, P, m_dTolerance, &bound, 0, solutions));
    if (solutions.GetSize() == 0)
        return 1000;
    GkPointClass where;
    QXTRIM_CHECK(face->Point3DClassify(P, m_dTolerance, 0, where));
    contained = where.GetPointClass() != GK_POINT_UNKNOWN;
    return 1000;
}

long QxLoopTree::ExtractContainedOuterLoops(QxStdVector<QxLoopTree*>& out)
{
    QXTRIM_CHECK(QxFOIsOkay(m_aChildren));
    for (std::uint32_t i = 0; i < m_aChildren.size(); ++i) {
        // Called on an outer loop, its children are holes and their children islands. An island is
        // emptied of its own islands first, so for O > H > I > H2 > I2 the result is I2, then I,
        // with H2 still under I. The extracted nodes pass to out, and O itself is not added.
        QxLoopTree* hole = m_aChildren[i];
        while (hole->m_aChildren.size() != 0) {
            QxLoopTree* island = hole->m_aChildren.back();
            QXTRIM_CHECK(island->ExtractContainedOuterLoops(out));
            QXTRIM_CHECK(my_Append(out, island));
            hole->m_aChildren.pop_back();
            QXTRIM_CHECK(QxFOIsOkay(hole->m_aChildren));
        }
    }
    return 1000;
}

long QxLoopTree::ReleaseLoops(GkTA<GkBSplineCurve*>& curves, GkTA<unsigned long>& loopSizes,
                              GkTA<unsigned long>& loopKinds, unsigned int kind)
{
    loopSizes.Add(m_aCurves.GetSize());
    for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
        curves.Add(m_aCurves[i]);
    loopKinds.Add(kind);
    // The curves now belong to the caller, and without this the destructor would delete them as
    // well.
    m_aCurves.ReSet();
    QXTRIM_CHECK(QxFOIsOkay(m_aChildren));
    // Everything below is given kind 2, so islands have to be extracted beforehand. An outer loop
    // of 4 curves with two holes of 1 curve each gives sizes {4, 1, 1} and kinds {kind, 2, 2}.
    for (std::uint32_t i = 0; i < m_aChildren.size(); ++i)
        QXTRIM_CHECK(m_aChildren[i]->ReleaseLoops(curves, loopSizes, loopKinds, 2));
    return 1000;
}

long QxLoopTree::XYProjectToSurface(GkBSplineSurface* surface, bool farthest, bool outer, GkTA<GkCurve*>& curves,
                                    GkTA<unsigned long>& loopSizes)
{
    if (m_bRoot)
        return 1000;
    GkTA<GkOrTy> forwards(*m_pContext);
    GkOrTy orientation = 0;
    QXTRIM_CHECK(QxKalyxTrimmingTools::ComputeLoopOrientation(m_aCurves, forwards, 0, m_aCurves.GetSize(), orientation));
    GkVector3d start, unused;
    QXTRIM_CHECK(m_aCurves[0]->GetEnds(start, unused, nullptr, nullptr));
    start.z = 0.0;
    bool upward = false;
    QXTRIM_CHECK(QxXYLoopSupport::GetSurfaceOrientation(surface, start, m_dTolerance, farthest, upward));
    // The direction was measured in XY, but it has to hold as seen from the surface's own side. A
    // loop measured 2 over a surface facing down counts as 1 and, as an outer loop, is not
    // reversed.
    if (!upward)
        orientation = orientation == 1 ? 2 : 1;
    if ((outer && orientation != 1) || (!outer && orientation == 1)) {
        // Both the order and the parameterization of each curve are reversed, in the node's own
        // curves, so that they still join end to end.
        QxKalyxTrimmingTools::ReverseArray(m_aCurves, 0, m_aCurves.GetSize());
        for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i) {
            GkExtent1d reversed;
            QXTRIM_CHECK(m_aCurves[i]->ReverseParameterization(m_aCurves[i]->GetNaturalInterval(), reversed));
        }
    }
    QxStdVector<GkBSplineCurve*> lifted;
    long status = 1000;
    for (unsigned long i = 0; i < m_aCurves.GetSize() && status == 1000; ++i)
        status = QxXYLoopSupport::LiftXYCurveToSurface(*m_pContext, surface, m_aCurves[i], m_dTolerance, farthest,
                                                       lifted, nullptr);
    // What was lifted belongs to the caller, also after a failure.
    if (QxFOIsOkay(lifted) == 1000) {
        for (std::uint32_t i = 0; i < lifted.size(); ++i)
            curves.Add(lifted[i]);
        // The size is the number of lifted curves, which need not equal the number of curves in
        // the node.
        if (status == 1000)
            loopSizes.Add(lifted.size());
    }
    QXTRIM_CHECK(status);
    return 1000;
}

long QxLoopTree::XYProjectLoopsToSurface(GkBSplineSurface* surface, bool farthest, GkTA<GkCurve*>& curves,
                                         GkTA<unsigned long>& loopSizes)
{
    QXTRIM_CHECK(XYProjectToSurface(surface, farthest, true, curves, loopSizes));
    QXTRIM_CHECK(QxFOIsOkay(m_aChildren));
    // Only direct children are lifted, as holes; islands further down are not reached and have to
    // be extracted first.
    for (std::uint32_t i = 0; i < m_aChildren.size(); ++i)
        QXTRIM_CHECK(m_aChildren[i]->XYProjectToSurface(surface, farthest, false, curves, loopSizes));
    return 1000;
}

void QxLoopTree::PrintTree(unsigned int depth) const
{
    for (unsigned int i = 0; i < depth; ++i)
        std::fputs("  ", stdout);
    std::printf("%u\n", m_iId);
    if (QxFOIsOkay(m_aChildren) != 1000)
        return;
    for (std::uint32_t i = 0; i < m_aChildren.size(); ++i)
        m_aChildren[i]->PrintTree(depth + 1);
}
