// Mesh decimation: the attributes that carry its state on polygon vertices
// and edges, quadric edge collapse and the collapse of short edges.

#include "GkPolyDecimate.h"

#include "GkExtent1d.h"
#include "GkPoly.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#define GK_DECIMATE_REPORT(code) gkos_ErrorMessage((long)(code), "GkPolyDecimate", __LINE__, (char const*)0)

// ---- GkQuadricVertexAttr -------------------------------------------------------------

GkQuadricVertexAttr::GkQuadricVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_A{GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)},
      m_b(0, 0, 0), m_c(0.0)
{
}

GkQuadricVertexAttr::~GkQuadricVertexAttr() {}

void GkQuadricVertexAttr::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "GkQuadricVertexAttr - c = %16.16lf - b = %16.16lf, %16.16lf, %16.16lf\n", m_c, m_b.x,
             m_b.y, m_b.z);
    gkos_WriteBuffer(text);
    gkos_WriteBuffer("Q = ");
    m_A[0].Dump();
    gkos_WriteBuffer("\n    ");
    m_A[1].Dump();
    gkos_WriteBuffer("\n    ");
    m_A[2].Dump();
    gkos_WriteBuffer("\n\n");
}

GkAttribute* GkQuadricVertexAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricVertexAttr* copy = new (context) GkQuadricVertexAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        for (int i = 0; i < 3; ++i)
            copy->m_A[i] = m_A[i];
        copy->m_b = m_b;
        copy->m_c = m_c;
    }
    return copy;
}

long GkQuadricVertexAttr::AddWeightedTriangle(const GkVector3d& normal, const GkVector3d& point, double weight)
{
    const double w = weight / 3.0;
    const double d = -normal.Dot(point);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_A[i][j] += w * normal[i] * normal[j];
    m_b = m_b + (w * d) * normal;
    m_c += w * d * d;
    return 1000;
}

long GkQuadricVertexAttr::Union(const GkQuadricVertexAttr& other, GkQuadricVertexAttr& result) const
{
    for (int i = 0; i < 3; ++i)
        result.m_A[i] = m_A[i] + other.m_A[i];
    result.m_b = m_b + other.m_b;
    result.m_c = m_c + other.m_c;
    return 1000;
}

long GkQuadricVertexAttr::ComputeOptimalPosition(GkVector3d& position, int& singular) const
{
    GkMatrix A(m_A[0], m_A[1], m_A[2]);
    if (A.Invert() != 1000) {
        singular = 1;
        return 1000;
    }
    GkVector3d r(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        r[i] = A.GetAt(i, 0) * m_b.x + A.GetAt(i, 1) * m_b.y + A.GetAt(i, 2) * m_b.z;
    position = -r;
    singular = 0;
    return 1000;
}

long GkQuadricVertexAttr::ComputeError(const GkVector3d& v, double& error) const
{
    const GkVector3d Av(m_A[0].Dot(v), m_A[1].Dot(v), m_A[2].Dot(v));
    error = v.Dot(Av) + 2.0 * m_b.Dot(v) + m_c;
    return 1000;
}

// ---- GkQuadricVertexNAttr ------------------------------------------------------------

GkQuadricVertexNAttr::GkQuadricVertexNAttr(unsigned long dimension)
    : GkAttribute(GK_QUADRIC_VERTEXN_ATTR_ID, GK_ATTR_COPY_DELETE), m_lDimension(dimension),
      m_A(dimension, dimension), m_bBuffer{0, 0, 0, 0, 0, 0}, m_b(6, m_bBuffer, 0), m_c(0.0)
{
    m_b.SetSize(dimension);
    for (unsigned long i = 0; i < dimension; ++i) {
        m_b[i] = 0.0;
        for (unsigned long j = 0; j < dimension; ++j)
            m_A.SetAt(i, j, 0.0);
    }
}

GkQuadricVertexNAttr::~GkQuadricVertexNAttr() {}

void GkQuadricVertexNAttr::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkQuadricVertexNAttr  - c = %16.16lf - b = ", m_c);
    gkos_WriteBuffer(text);
    m_b.Dump();
    gkos_WriteBuffer("\nA = ");
    m_A.Dump();
}

GkAttribute* GkQuadricVertexNAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricVertexNAttr* copy = new (context) GkQuadricVertexNAttr(m_lDimension);
    if (!copy) {
        GK_DECIMATE_REPORT(1006);
        return nullptr;
    }
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        copy->m_b[i] = m_b[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            copy->m_A.SetAt(i, j, m_A.GetAt(i, j));
    }
    copy->m_c = m_c;
    return copy;
}

namespace {

// (point, values) as one vector of the quadric's dimension.
void my_point_with_values(const GkVector3d& p, const GkTA<double>& values, GkVectorNd& out)
{
    out.SetSize(3 + values.GetSize());
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        out[3 + i] = values[i];
}

} // namespace

long GkQuadricVertexNAttr::AddWeightedTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3,
                                               const GkTA<double>& values1, const GkTA<double>& values2,
                                               const GkTA<double>& values3)
{
    if (values1.GetSize() != values2.GetSize() || values1.GetSize() != values3.GetSize() ||
        3 + values1.GetSize() != m_lDimension) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    GkVectorNd P1(0, nullptr, 0), P2(0, nullptr, 0), P3(0, nullptr, 0);
    my_point_with_values(p1, values1, P1);
    my_point_with_values(p2, values2, P2);
    my_point_with_values(p3, values3, P3);
    GkVectorNd e1 = P2 - P1;
    if (e1.LengthSquared() < 1e-24) {
        GK_DECIMATE_REPORT(1001);
        return 1000;
    }
    long status = e1.Unitize();
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    GkVectorNd f = P3 - P1;
    GkVectorNd h = f - e1 * e1.Dot(f);
    const double hl = h.Length();
    if (hl < 1e-12) {
        GK_DECIMATE_REPORT(1001);
        return 1000;
    }
    GkVectorNd e2 = h / hl;
    const double s1 = P1.Dot(e1);
    const double s2 = P1.Dot(e2);
    m_c += P1.Dot(P1) - s1 * s1 - s2 * s2;
    GkVectorNd db = e1 * s1 + e2 * s2 - P1;
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        m_b[i] += db[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            m_A.SetAt(i, j, m_A.GetAt(i, j) + (i == j ? 1.0 : 0.0) - e1[i] * e1[j] - e2[i] * e2[j]);
    }
    return 1000;
}

long GkQuadricVertexNAttr::Union(const GkQuadricVertexNAttr& other, GkQuadricVertexNAttr& result) const
{
    GkMatrix sum(m_lDimension, m_lDimension);
    long status = m_A.Add(other.m_A, sum);
    if (status != 1000 || result.m_lDimension != m_lDimension) {
        if (status == 1000)
            status = 1001;
        GK_DECIMATE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < m_lDimension; ++i) {
        result.m_b[i] = m_b[i] + other.m_b[i];
        for (unsigned long j = 0; j < m_lDimension; ++j)
            result.m_A.SetAt(i, j, sum.GetAt(i, j));
    }
    result.m_c = m_c + other.m_c;
    return 1000;
}

long GkQuadricVertexNAttr::ComputeOptimalPosition(GkVector3d& position, GkTA<double>& values, int& singular) const
{
    GkMatrix inverse(m_A);
    if (inverse.Invert() != 1000) {
        singular = 1;
        return 1000;
    }
    GkTA<double> r(0, nullptr, 0);
    long status = inverse.MultiplyVector(m_b.GetArray(), r);
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    position = GkVector3d(-r[0], -r[1], -r[2]);
    values.SetSize(m_lDimension - 3);
    for (unsigned long i = 3; i < m_lDimension; ++i)
        values[i - 3] = -r[i];
    singular = 0;
    return 1000;
}

long GkQuadricVertexNAttr::ComputeError(const GkVector3d& position, const GkTA<double>& values, double& error) const
{
    GkVectorNd v(0, nullptr, 0);
    my_point_with_values(position, values, v);
    if (v.GetSize() != m_lDimension) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    double quadratic = 0.0;
    for (unsigned long i = 0; i < m_lDimension; ++i)
        for (unsigned long j = 0; j < m_lDimension; ++j)
            quadratic += v[i] * m_A.GetAt(i, j) * v[j];
    error = quadratic + 2.0 * m_b.Dot(v) + m_c;
    return 1000;
}

// ---- GkQuadricEdgeAttr ---------------------------------------------------------------

GkQuadricEdgeAttr::GkQuadricEdgeAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_sPoint(0, 0, 0), m_dError(0.0), m_lSortIndex(0)
{
}

GkQuadricEdgeAttr::~GkQuadricEdgeAttr() {}

void GkQuadricEdgeAttr::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkQuadricEdgeAttr - %ld, %16.16lf\n", (long)m_lSortIndex, m_dError);
    gkos_WriteBuffer(text);
}

GkAttribute* GkQuadricEdgeAttr::MakeCopy(GkContext const& context) const
{
    GkQuadricEdgeAttr* copy = new (context) GkQuadricEdgeAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        copy->m_sPoint = m_sPoint;
        copy->m_dError = m_dError;
    }
    return copy;
}

// ---- GkDecimateVertexAttr ------------------------------------------------------------

GkDecimateVertexAttr::GkDecimateVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lSortIndex(0), m_lVertexClass(0), m_dValues{-1e20, 0, 0, 0, 0}
{
}

GkDecimateVertexAttr::~GkDecimateVertexAttr() {}

void GkDecimateVertexAttr::Dump() const
{
    char text[160];
    snprintf(text, sizeof text, "GkDecimateVertexAttr - %ld, %ld, %16.16lf, %16.16lf\n", (long)m_lVertexClass,
             (long)m_lSortIndex, m_dValues[0], m_dValues[1]);
    gkos_WriteBuffer(text);
}

GkAttribute* GkDecimateVertexAttr::MakeCopy(GkContext const& context) const
{
    GkDecimateVertexAttr* copy = new (context) GkDecimateVertexAttr(m_lAttributeID, m_eBehavior);
    if (copy) {
        copy->m_lVertexClass = m_lVertexClass;
        for (int i = 0; i < 5; ++i)
            copy->m_dValues[i] = m_dValues[i];
    }
    return copy;
}
// ---- the decimator -------------------------------------------------------------------

namespace {

const unsigned long kNotInBatch = 99999999UL;
const long kHardEdge = 99999999L;
const double kPi = 3.141592653589793;

// Ascending cost; nulls after everything, so a batch with holes keeps them
// at its end whichever side they are compared from.
int my_compare_edges(const void* a, const void* b)
{
    const GkQuadricEdgeAttr* A = *static_cast<GkQuadricEdgeAttr* const*>(a);
    const GkQuadricEdgeAttr* B = *static_cast<GkQuadricEdgeAttr* const*>(b);
    if (!A || !B)
        return A == B ? 0 : (A ? -1 : 1);
    if (A->GetError() > B->GetError())
        return 1;
    if (A->GetError() < B->GetError())
        return -1;
    return 0;
}

template <class T> T* my_find(GkAObject* object, unsigned long id)
{
    return object ? static_cast<T*>(object->FindAttribute(id)) : nullptr;
}

GkAObject* my_first_user(GkAttribute* attribute)
{
    GkTA<GkAObject*> users(0, nullptr, 0);
    attribute->GetUsers(users);
    return users.GetSize() ? users[0] : nullptr;
}

// na of the feature and silhouette tests: the edge crossed with the next one.
long my_corner_normal(GkPolyEdge* edge, GkVector3d& normal)
{
    GkPolyEdge* next = edge->GetCCWPolyEdge();
    if (!next)
        return 1006;
    normal = (edge->GetEndPoint() - edge->GetStartPoint()) * (next->GetEndPoint() - next->GetStartPoint());
    return normal.Unitize();
}

// Every edge joining the two vertices, in either direction.
void my_edges_between(GkPolyVertex* s, GkPolyVertex* e, GkTA<GkPolyEdge*>& between)
{
    between.ReSet();
    GkPolyVertex* ends[2] = {s, e};
    for (int k = 0; k < 2; ++k) {
        GkPolyEdge* first = ends[k]->GetFirstPolyEdge();
        for (GkPolyEdge* x = first; x;) {
            if (x->GetEndVertex() == ends[1 - k])
                between.Add(x);
            x = x->GetNextEdgeAtV();
            if (x == first)
                break;
        }
    }
}

bool my_in(const GkTA<GkPolyFace*>& list, GkPolyFace* face)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == face)
            return true;
    return false;
}

// Whether a vertex keeps a face outside the vanishing ones.
bool my_keeps_faces(GkPolyVertex* v, const GkTA<GkPolyFace*>& vanishing)
{
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyFace* f = x->GetPolyFace();
        if (f && !my_in(vanishing, f))
            return true;
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return false;
}

// The fold-over test at one end: every kept face's far side must stay more
// than the tolerance in front of the new point.
bool my_folds(GkPolyVertex* v, const GkTA<GkPolyFace*>& vanishing, const GkVector3d& P, double tol)
{
    GkPolyEdge* first = v->GetFirstPolyEdge();
    for (GkPolyEdge* x = first; x;) {
        GkPolyFace* f = x->GetPolyFace();
        if (f && !my_in(vanishing, f)) {
            GkPolyEdge* o = x->GetCCWPolyEdge();
            if (o && tol > (P - o->GetStartPoint()).Dot(o->ComputeBinormal()))
                return true;
        }
        x = x->GetNextEdgeAtV();
        if (x == first)
            break;
    }
    return false;
}

// The queue of pending collapses, ordered by the cost an entry had when it
// was queued; a later change to the cost is seen only when the entry is
// taken out again, as with a bucketed cost tree.
struct QueueEntry {
    double key;
    unsigned long order;
    GkQuadricEdgeAttr* attribute;
    bool operator<(const QueueEntry& other) const
    {
        return key > other.key || (key == other.key && order > other.order);
    }
};

class CostQueue {
public:
    void Add(GkQuadricEdgeAttr* attribute)
    {
        m_Heap.push_back({attribute->GetError(), m_lOrder++, attribute});
        std::push_heap(m_Heap.begin(), m_Heap.end());
    }
    bool Empty() const { return m_Heap.empty(); }
    QueueEntry Take()
    {
        std::pop_heap(m_Heap.begin(), m_Heap.end());
        QueueEntry entry = m_Heap.back();
        m_Heap.pop_back();
        return entry;
    }

private:
    std::vector<QueueEntry> m_Heap;
    unsigned long m_lOrder = 0;
};

// Detaches every decimation attribute of one id from the model's elements.
void my_detach_all(GkPolyBrep* brep)
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    brep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        while (GkAttribute* a = vertices[i]->FindAttribute(GK_QUADRIC_VERTEX_ATTR_ID))
            vertices[i]->RemoveAttribute(a, 1);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        while (GkAttribute* a = edges[i]->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))
            edges[i]->RemoveAttribute(a, 1);
}

// Detaches every attribute the run made before its deletion guard deletes them.
class QuadricRunGuard {
public:
    QuadricRunGuard(GkPolyBrep* brep, GkTA<GkAttribute*>& made) : m_pBrep(brep), m_Made(made) {}
    ~QuadricRunGuard()
    {
        my_detach_all(m_pBrep);
        for (unsigned long i = 0; i < m_Made.GetSize(); ++i)
            delete m_Made[i];
        m_Made.ReSet();
    }

private:
    GkPolyBrep* m_pBrep;
    GkTA<GkAttribute*>& m_Made;
};

} // namespace

GkPolyDecimate::GkPolyDecimate(GkPolyBrep* brep, double reductionRatio, double maximumError, int lengthCost,
                               double featureAngle, double featureVertexFactor, double boundaryVertexFactor)
    : m_pBrep(brep), m_dReductionRatio(reductionRatio), m_dMaximumError(maximumError), m_dFeatureAngle(featureAngle),
      m_dFeatureVertexFactor(featureVertexFactor), m_dBoundaryVertexFactor(boundaryVertexFactor),
      m_bLengthCost(lengthCost), m_pView(nullptr), m_bViewIsDirection(1), m_sView(0, 0, 0)
{
}

long GkPolyDecimate::GetTriangularFaceData(GkPolyFace* face, GkVector3d& normal, GkVector3d& centroid, double& area)
{
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    face->GetPolyEdges(edges);
    if (edges.GetSize() != 3) {
        GK_DECIMATE_REPORT(1001);
        return 1001;
    }
    const GkVector3d P0 = edges[0]->GetStartPoint();
    const GkVector3d P1 = edges[0]->GetEndPoint();
    const GkVector3d P2 = edges[1]->GetEndPoint();
    GkVector3d u = P1 - P0;
    const GkVector3d w = P2 - P0;
    GkVector3d d = u;
    if (d.Unitize() != 1000) {
        u = GkVector3d(1, 0, 0);
        d = u;
    }
    normal = d * w;
    if (normal.Unitize() != 1000) {
        GkVector3d wu = w;
        normal = wu.Unitize() == 1000 ? d * wu : GkVector3d(0, 0, 1);
        if (normal.Unitize() != 1000)
            normal = GkVector3d(0, 0, 1);
    }
    centroid = (P0 + P1 + P2) / 3.0;
    area = u.Length() * (w - w.Dot(d) * d).Length() / 2.0;
    return 1000;
}

long GkPolyDecimate::SplitFace(GkPolyFace* face, GkTA<GkPolyFace*>& faces)
{
    faces.ReSet();
    face->TriangulateNonPlanar(faces);
    return 1000;
}

long GkPolyDecimate::TestFeatureEdge(GkPolyEdge* edge)
{
    GkVector3d na, nb;
    long status = my_corner_normal(edge, na);
    if (status != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    GkPolyEdge* radial = edge->GetRadial();
    if (!radial)
        return 1;
    if ((status = my_corner_normal(radial, nb)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    double angle = 0.0;
    if ((status = na.AngleBetween(nb, angle)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    angle = angle * 180.0 / kPi;
    return m_dFeatureAngle < (angle < 0 ? -angle : angle) ? 1 : 0;
}

long GkPolyDecimate::TestSilhouetteEdge(GkPolyEdge* edge)
{
    if (!m_pView)
        return 0;
    GkVector3d a = m_sView;
    long status;
    if (!m_bViewIsDirection) {
        GkVector3d mid;
        if ((status = edge->EvaluatePoint(0.5, mid)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        a = mid - m_sView;
        if (a.Unitize() != 1000)
            return 1;
    }
    GkVector3d na, nb;
    if ((status = my_corner_normal(edge, na)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    const double f = na.Dot(a);
    if (f < 1e-12 && f > -1e-12)
        return 1;
    GkPolyEdge* radial = edge->GetRadial();
    if (!radial)
        return 0;
    if ((status = my_corner_normal(radial, nb)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    const double g = nb.Dot(a);
    return (g < 1e-12 && g > -1e-12) || f * g < -1e-12 ? 1 : 0;
}

GkQuadricEdgeAttr* GkPolyDecimate::FindAttributeOnAnyEdge(GkPolyEdge* edge) const
{
    GkPolyEdge* x = edge;
    do {
        if (GkQuadricEdgeAttr* a = my_find<GkQuadricEdgeAttr>(x, GK_QUADRIC_EDGE_ATTR_ID))
            return a;
        x = x->GetRadial();
    } while (x && x != edge);
    return nullptr;
}

GkQuadricEdgeAttr* GkPolyDecimate::GetOrCreateQuadricEdgeAttr(GkPolyEdge* edge, GkQuadricEdgeAttr*& created)
{
    created = nullptr;
    GkPolyVertex* s = edge->GetStartVertex();
    GkPolyVertex* e = edge->GetEndVertex();
    GkQuadricVertexAttr* Qs = my_find<GkQuadricVertexAttr>(s, GK_QUADRIC_VERTEX_ATTR_ID);
    GkQuadricVertexAttr* Qe = my_find<GkQuadricVertexAttr>(e, GK_QUADRIC_VERTEX_ATTR_ID);
    if (!Qs || !Qe) {
        GK_DECIMATE_REPORT(1006);
        return nullptr;
    }
    GkQuadricVertexAttr Q(GK_QUADRIC_VERTEX_ATTR_ID, GK_ATTR_COPY_DELETE);
    Qs->Union(*Qe, Q);
    const GkVector3d ps = s->GetPoint();
    const GkVector3d pe = e->GetPoint();
    GkVector3d v = pe;
    int singular = 0;
    long status = Q.ComputeOptimalPosition(v, singular);
    if (status != 1000)
        GK_DECIMATE_REPORT(status);
    if (singular) {
        double es = 1e20, ee = 1e20;
        if ((status = Q.ComputeError(ps, es)) != 1000)
            GK_DECIMATE_REPORT(status);
        if ((status = Q.ComputeError(pe, ee)) != 1000)
            GK_DECIMATE_REPORT(status);
        v = es < ee ? ps : pe;
    }
    double cost = 0.0;
    if ((status = Q.ComputeError(v, cost)) != 1000)
        GK_DECIMATE_REPORT(status);
    double L = (pe - ps).LengthSquared();
    if (m_bLengthCost) {
        cost = gkos_Sqrt(L);
    } else if (GkPolyEdge* previous = edge->GetCWPolyEdge()) {
        const GkVector3d w = previous->GetStartPoint();
        L += (ps - w).LengthSquared() + (pe - w).LengthSquared();
        cost += L / 1000.0;
    }
    GkQuadricEdgeAttr* attribute = FindAttributeOnAnyEdge(edge);
    if (!attribute) {
        attribute = new (*edge->GetContext()) GkQuadricEdgeAttr(GK_QUADRIC_EDGE_ATTR_ID, GK_ATTR_COPY_KEEP);
        if (!attribute) {
            GK_DECIMATE_REPORT(1006);
            return nullptr;
        }
        edge->AddAttribute(attribute);
        created = attribute;
    }
    attribute->SetError(cost);
    attribute->SetPoint(v);
    return attribute;
}

long GkPolyDecimate::SqueezeEdge(GkPolyEdge* edge, GkQuadricEdgeAttr* attribute, int& squeezed,
                                 GkTA<GkPolyEdge*>& changedEdges, GkTA<GkQuadricEdgeAttr*>& changedAttributes)
{
    squeezed = 0;
    changedEdges.ReSet();
    changedAttributes.ReSet();
    if (edge->IsLamina() && m_dBoundaryVertexFactor == 0.0)
        return 1000;
    const GkVector3d P = attribute->GetPoint();
    const double tol = m_pBrep->GetTolerance();
    GkPolyVertex* s = edge->GetStartVertex();
    GkPolyVertex* e = edge->GetEndVertex();
    if (!s || !e || s == e) {
        GK_DECIMATE_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> B(0, nullptr, 0);
    my_edges_between(s, e, B);
    GkTA<GkPolyFace*> F(0, nullptr, 0);
    for (unsigned long i = 0; i < B.GetSize(); ++i) {
        GkPolyFace* f = B[i]->GetPolyFace();
        if (f && !my_in(F, f))
            F.Add(f);
    }
    if (my_folds(s, F, P, tol) || my_folds(e, F, P, tol))
        return 1000;

    for (unsigned long i = 0; i < B.GetSize(); ++i) {
        GkPolyEdge* a = B[i]->GetCCWPolyEdge();
        GkPolyEdge* p = B[i]->GetCWPolyEdge();
        if (!a || !p || a == B[i] || p == B[i])
            continue;
        GkQuadricEdgeAttr* aa = my_find<GkQuadricEdgeAttr>(a, GK_QUADRIC_EDGE_ATTR_ID);
        GkQuadricEdgeAttr* pa = my_find<GkQuadricEdgeAttr>(p, GK_QUADRIC_EDGE_ATTR_ID);
        if (aa)
            a->RemoveAttribute(aa, 1);
        if (pa)
            p->RemoveAttribute(pa, 1);
        if (!a->IsLamina()) {
            GkPolyEdge* aNext = a->GetRadial();
            if (aa && pa)
                aNext->AddAttribute(aa);
            if (p->IsLamina()) {
                a->MakeLamina();
            } else {
                GkPolyEdge* pNext = p->GetRadial();
                a->MakeLamina();
                p->MakeLamina();
                m_pBrep->GlueSimple(aNext, pNext);
            }
            // A ring that kept a's attribute only through a keeps it on a survivor.
            if (aa && !pa && !FindAttributeOnAnyEdge(aNext))
                aNext->AddAttribute(aa);
        } else {
            GkPolyEdge* pNext = p->GetRadial();
            if (pa)
                (pNext ? pNext : p)->AddAttribute(pa);
            p->MakeLamina();
        }
    }
    GkQuadricVertexAttr* Qs = my_find<GkQuadricVertexAttr>(s, GK_QUADRIC_VERTEX_ATTR_ID);
    GkQuadricVertexAttr* Qe = my_find<GkQuadricVertexAttr>(e, GK_QUADRIC_VERTEX_ATTR_ID);
    if (Qs)
        s->RemoveAttribute(Qs, 1);
    if (Qe)
        e->RemoveAttribute(Qe, 1);
    if (Qs && Qe)
        Qs->Union(*Qe, *Qs);
    const bool sKeeps = my_keeps_faces(s, F);
    const bool eKeeps = my_keeps_faces(e, F);
    long status;
    for (unsigned long i = 0; i < F.GetSize(); ++i)
        if ((status = m_pBrep->DeletePolyFace(F[i])) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    GkPolyVertex* survivor = nullptr;
    if (sKeeps && eKeeps) {
        GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
        if ((status = m_pBrep->GlueVertices(s, e, collapsed)) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        survivor = s;
    } else if (sKeeps) {
        survivor = s;
    } else if (eKeeps) {
        survivor = e;
    }
    if (survivor) {
        if (Qs)
            survivor->AddAttribute(Qs);
        survivor->SetPoint(P);
        GkTA<GkPolyEdge*> around(0, nullptr, 0);
        survivor->GetPolyEdges(around);
        for (unsigned long i = 0; i < around.GetSize(); ++i) {
            GkPolyEdge* x = around[i];
            // The faces moved with the vertex: their cached normals follow.
            if (GkPolyFace* f = x->GetPolyFace())
                f->GetNormal(1, 0);
            GkQuadricEdgeAttr* xa = my_find<GkQuadricEdgeAttr>(x, GK_QUADRIC_EDGE_ATTR_ID);
            if (!xa)
                continue;
            for (GkPolyEdge* r = x->GetRadial(); r && r != x; r = r->GetRadial())
                while (GkAttribute* other = r->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))
                    r->RemoveAttribute(other, 1);
            changedEdges.Add(x);
            changedAttributes.Add(xa);
        }
    }
    squeezed = 1;
    return 1000;
}

long GkPolyDecimate::ValidateQuadric()
{
    long status = m_pBrep->ValidatePointers();
    if (status != 1000)
        return status;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    m_pBrep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* x = edges[i];
        GkPolyEdge* r = x->GetRadial();
        if ((!x->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID) && !(r && r->FindAttribute(GK_QUADRIC_EDGE_ATTR_ID))) ||
            !x->GetStartVertex()->FindAttribute(GK_QUADRIC_VERTEX_ATTR_ID)) {
            GK_DECIMATE_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

long GkPolyDecimate::DoQuadricDecimation(GkVector3d* view, int viewIsDirection)
{
    m_pView = view;
    m_bViewIsDirection = viewIsDirection;
    long status;
    if (view) {
        m_sView = *view;
        if (viewIsDirection && (status = m_sView.Unitize()) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
    }
    GkTA<GkAttribute*> made(0, nullptr, 0);
    QuadricRunGuard guard(m_pBrep, made);

    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    m_pBrep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetOuterLoopEdgesCount() > 3) {
            GkTA<GkPolyFace*> pieces(0, nullptr, 0);
            faces[i]->TriangulateNonPlanar(pieces);
        }

    // Quadrics from the face planes and the constraint planes of open,
    // hard and silhouette edges.
    unsigned long counted = 0;
    auto quadricOf = [&](GkPolyVertex* v) -> GkQuadricVertexAttr* {
        GkQuadricVertexAttr* q = my_find<GkQuadricVertexAttr>(v, GK_QUADRIC_VERTEX_ATTR_ID);
        if (q)
            return q;
        q = new (*v->GetContext()) GkQuadricVertexAttr(GK_QUADRIC_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
        if (!q)
            return nullptr;
        made.Add(q);
        v->AddAttribute(q);
        ++counted;
        return q;
    };
    m_pBrep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d normal, centroid;
        double area = 0.0;
        if ((status = GetTriangularFaceData(faces[i], normal, centroid, area)) != 1000)
            return status;
        GkTA<GkPolyEdge*> edges(0, nullptr, 0);
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* x = edges[k];
            GkQuadricVertexAttr* qs = quadricOf(x->GetStartVertex());
            if (!qs) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            if (x->IsLamina() || x->GetLongValue() == kHardEdge || TestSilhouetteEdge(x) == 1) {
                const GkVector3d start = x->GetStartPoint();
                const GkVector3d end = x->GetEndPoint();
                const double L = (end - start).LengthSquared();
                GkVector3d m = x->ComputeBinormal();
                if ((status = m.Unitize()) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                GkQuadricVertexAttr* qe = quadricOf(x->GetEndVertex());
                if (!qe) {
                    GK_DECIMATE_REPORT(1006);
                    return 1006;
                }
                qe->AddWeightedTriangle(normal, end, area);
                qe->AddWeightedTriangle(m, end, L);
                qs->AddWeightedTriangle(m, start, L);
            }
            qs->AddWeightedTriangle(normal, x->GetStartPoint(), area);
        }
    }

    // Costs of one attribute per radial ring.
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    m_pBrep->GetPolyEdges(edges);
    std::vector<GkQuadricEdgeAttr*> attributes;
    attributes.reserve(edges.GetSize() / 2 + 1);
    GkExtent1d range;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* x = edges[i];
        if (FindAttributeOnAnyEdge(x))
            continue;
        GkQuadricEdgeAttr* created = nullptr;
        GkQuadricEdgeAttr* a = GetOrCreateQuadricEdgeAttr(x, created);
        if (!a)
            return 1006;
        if (a->GetError() > 1e12)
            a->SetError(1e12);
        else if (a->GetError() < -1e12)
            a->SetError(-1e12);
        if (created) {
            made.Add(created);
            attributes.push_back(created);
        }
        range.AddValue(a->GetError());
    }
    if (attributes.empty())
        return 1000;
    const double cmin = range.GetMin(), cmax = range.GetMax();
    const double low = cmin - 1e-12, high = cmax + (cmax - cmin);
    auto inRange = [low, high](double c) { return c >= low && c <= high; };
    CostQueue queue, overflow;
    for (GkQuadricEdgeAttr* a : attributes) {
        a->SetSortIndex(kNotInBatch);
        if (!(m_dMaximumError > 0.0 && a->GetError() > m_dMaximumError))
            queue.Add(a);
    }

    unsigned long collapses = 0;
    bool stopped = false;
    std::vector<GkQuadricEdgeAttr*> batch;
    batch.reserve(500);
    GkTA<GkPolyEdge*> changedEdges(0, nullptr, 0);
    GkTA<GkQuadricEdgeAttr*> changedAttributes(0, nullptr, 0);
    auto requeue = [&](GkQuadricEdgeAttr* a) {
        a->SetSortIndex(kNotInBatch);
        if (inRange(a->GetError()))
            queue.Add(a);
        else
            overflow.Add(a);
    };
    while (!stopped && (!queue.Empty() || !overflow.Empty())) {
        batch.clear();
        while (batch.size() < 100 && (!queue.Empty() || !overflow.Empty())) {
            if (queue.Empty()) {
                while (!overflow.Empty())
                    queue.Add(overflow.Take().attribute);
            }
            QueueEntry entry = queue.Take();
            GkQuadricEdgeAttr* a = entry.attribute;
            if (a->GetError() <= entry.key)
                batch.push_back(a);
            else
                requeue(a);
        }
        if (batch.empty())
            continue;
        status = gkgu_QuickSort(reinterpret_cast<void**>(batch.data()), (unsigned long)batch.size(),
                                my_compare_edges);
        if (status != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < batch.size(); ++i)
            batch[i]->SetSortIndex(i);
        const double bmax = queue.Empty() && overflow.Empty() ? 1e20 : batch.back()->GetError();
        for (unsigned long i = 0; i < batch.size(); ++i) {
            GkQuadricEdgeAttr* A = batch[i];
            if (!A)
                continue;
            GkPolyEdge* edge = static_cast<GkPolyEdge*>(my_first_user(A));
            if (!edge)
                continue;
            if ((m_dReductionRatio != 0.0 && counted && (double)collapses / (double)counted >= m_dReductionRatio) ||
                (m_bLengthCost && A->GetError() > m_dMaximumError)) {
                stopped = m_dReductionRatio != 0.0 && counted &&
                          (double)collapses / (double)counted >= m_dReductionRatio;
                break;
            }
            int squeezed = 0;
            if ((status = SqueezeEdge(edge, A, squeezed, changedEdges, changedAttributes)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            if (!squeezed) {
                A->SetSortIndex(kNotInBatch);
                continue;
            }
            ++collapses;
            for (unsigned long j = 0; j < changedEdges.GetSize(); ++j) {
                GkQuadricEdgeAttr* Aj = changedAttributes[j];
                GkQuadricEdgeAttr* created = nullptr;
                GkQuadricEdgeAttr* again = GetOrCreateQuadricEdgeAttr(changedEdges[j], created);
                if (again != Aj) {
                    if (created)
                        made.Add(created);
                    GK_DECIMATE_REPORT(1001);
                    return 1001;
                }
                const unsigned long k = Aj->GetSortIndex();
                if (k == kNotInBatch || k <= i || k >= batch.size())
                    continue;
                if (Aj->GetError() < bmax) {
                    // Move the entry to its sorted place among the unprocessed ones.
                    GkQuadricEdgeAttr* moving = batch[k];
                    unsigned long to = k;
                    while (to > i + 1 && batch[to - 1] && my_compare_edges(&batch[to - 1], &moving) > 0) {
                        batch[to] = batch[to - 1];
                        --to;
                    }
                    while (to + 1 < batch.size() && my_compare_edges(&moving, &batch[to + 1]) > 0) {
                        batch[to] = batch[to + 1];
                        ++to;
                    }
                    batch[to] = moving;
                    const unsigned long from = std::min(k, to), upto = std::max(k, to);
                    for (unsigned long m = from; m <= upto; ++m)
                        if (batch[m])
                            batch[m]->SetSortIndex(m);
                } else {
                    batch.erase(batch.begin() + (long)k);
                    for (unsigned long m = k; m < batch.size(); ++m)
                        if (batch[m] && batch[m]->GetSortIndex() != kNotInBatch)
                            batch[m]->SetSortIndex(batch[m]->GetSortIndex() - 1);
                    requeue(Aj);
                }
            }
        }
    }
    return 1000;
}

// ---- minimum edge length -------------------------------------------------------------

namespace {

// The weight of a vertex rides in the sort index of its measured-decimation
// record: the number of input vertices merged into it.
GkDecimateVertexAttr* my_weight(GkPolyVertex* v)
{
    GkDecimateVertexAttr* a = my_find<GkDecimateVertexAttr>(v, GK_DECIMATE_VERTEX_ATTR_ID);
    if (a)
        return a;
    a = new (*v->GetContext()) GkDecimateVertexAttr(GK_DECIMATE_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
    if (a) {
        a->SetSortIndex(1);
        v->AddAttribute(a);
    }
    return a;
}

// The sewing of the whole-model operations lands with them; until then the
// re-sewing after deleted faces answers that it could not run.
long my_sew_open_edges(GkPolyBrep*)
{
    return 1001;
}

void my_empty_entry(GkTA<GkPolyEdge*>& list, GkPolyEdge* edge)
{
    if (!edge)
        return;
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == edge)
            list[i] = nullptr;
}

} // namespace

long GkPolyDecimate::DoMinimumEdgeLengthDecimation(double minimumLength, double)
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    m_pBrep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkDecimateVertexAttr* w = my_weight(vertices[i]);
        if (!w) {
            GK_DECIMATE_REPORT(1006);
            return 1006;
        }
        w->SetSortIndex(1);
    }
    GkPolyEdge* buffer[512];
    GkTA<GkPolyEdge*> candidates(512, buffer, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    long status;
    double limit = minimumLength / 1000.0;
    for (int pass = 0; pass < 3; ++pass) {
        limit *= 10.0;
        candidates.ReSet();
        m_pBrep->GetPolyFaces(faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            faces[f]->GetPolyEdges(edges);
            GkPolyEdge* shortest = nullptr;
            double shortLength = 0.0, longLength = 0.0;
            for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                const double length = edges[k]->Length();
                if (!shortest || length < shortLength) {
                    shortest = edges[k];
                    shortLength = length;
                }
                if (length > longLength)
                    longLength = length;
            }
            if (!shortest || !(shortLength < limit || longLength / 20.0 > shortLength))
                continue;
            shortest->GetAllRadials(ring);
            bool listed = false;
            for (unsigned long r = 0; r < ring.GetSize() && !listed; ++r)
                for (unsigned long c = 0; c < candidates.GetSize() && !listed; ++c)
                    listed = candidates[c] == ring[r];
            if (!listed)
                candidates.Add(shortest);
        }
        for (unsigned long c = 0; c < candidates.GetSize(); ++c) {
            GkPolyEdge* E = candidates[c];
            if (!E || E->Length() > limit)
                continue;
            GkPolyVertex* s = E->GetStartVertex();
            GkPolyVertex* e = E->GetEndVertex();
            GkPolyEdge* R = E->GetRadial();
            if (!R) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            my_empty_entry(candidates, R);
            GkPolyFace* F1 = E->GetPolyFace();
            GkPolyFace* F2 = R->GetPolyFace();
            GkDecimateVertexAttr* ws = my_weight(s);
            GkDecimateVertexAttr* we = my_weight(e);
            if (!ws || !we) {
                GK_DECIMATE_REPORT(1006);
                return 1006;
            }
            const double a = (double)ws->GetSortIndex(), b = (double)we->GetSortIndex();
            const GkVector3d P = (a * s->GetPoint() + b * e->GetPoint()) / (a + b);
            if (!m_pBrep->CanSqueezeEdge(E, P))
                continue;
            s->SetPoint(P);
            ws->SetSortIndex(ws->GetSortIndex() + we->GetSortIndex());
            // The merged-away vertex's record would outlive it with no user.
            e->RemoveAttribute(we, 1);
            delete we;
            if ((status = m_pBrep->SqueezeEdge(E, s, 1)) != 1000) {
                GK_DECIMATE_REPORT(status);
                return status;
            }
            GkPolyFace* squeezing[2] = {F1, F2};
            for (int k = 0; k < 2; ++k) {
                // Squeezing leaves the faces standing, with one side fewer.
                if (!squeezing[k] || (k == 1 && squeezing[1] == squeezing[0]))
                    continue;
                squeezing[k]->GetPolyEdges(edges);
                if (edges.GetSize() < 2)
                    continue;
                int squeezed = 0;
                GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
                if ((status = m_pBrep->SqueezeFaceIfDegenerate(squeezing[k], s->GetTolerance(), squeezed, e1, e2,
                                                               r1, r2)) != 1000) {
                    GK_DECIMATE_REPORT(status);
                    return status;
                }
                my_empty_entry(candidates, e1);
                my_empty_entry(candidates, e2);
            }
        }
    }
    unsigned long deleted = 0;
    m_pBrep->GetPolyFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        if (!faces[f]->IsDegenerate(0))
            continue;
        if ((status = m_pBrep->DeletePolyFace(faces[f])) != 1000) {
            GK_DECIMATE_REPORT(status);
            return status;
        }
        ++deleted;
    }
    if (deleted && (status = my_sew_open_edges(m_pBrep)) != 1000) {
        GK_DECIMATE_REPORT(status);
        return status;
    }
    return 1000;
}
