// Triangle files into polygon B-reps and triangle bags, and polygon B-reps
// out as STL and DXF.
//
// The readers read a file twice: the first pass sizes the vertex tree and
// the tolerance, the second builds one triangular face per usable triangle
// in one shell, sharing the vertices of matching corners. Each reader keeps
// its own matching distance and tolerance scale, as its callers expect:
// the STL reader 1e-7 squared fixed, the polygon file reader 100 times its
// tolerance, the raw text reader and the bag 1e-8 and 1e-6 fixed.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkPolyTriangleReaders.h"

#include <utility>
#include "GkTree.h"
#include "gkgfx_extern.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

namespace {

// Pool block sizes of every polygon B-rep these operations create.
constexpr unsigned long my_vertex_pool = 50, my_edge_pool = 50, my_loop_pool = 30, my_cface_pool = 30,
                        my_face_pool = 30, my_shell_pool = 30, my_region_pool = 30;

GkPolyBrep* my_new_brep(const GkContext& context, double tolerance)
{
    return new (context) GkPolyBrep(tolerance, my_vertex_pool, my_edge_pool, my_loop_pool, my_cface_pool,
                                    my_face_pool, my_shell_pool, my_region_pool);
}

// A B-rep being built: deleted unless handed out.
struct my_BrepOwner {
    GkPolyBrep* brep = nullptr;
    ~my_BrepOwner() { delete brep; }
    GkPolyBrep* Release()
    {
        GkPolyBrep* b = brep;
        brep = nullptr;
        return b;
    }
};

struct my_TreeOwner {
    GkTree* tree = nullptr;
    ~my_TreeOwner() { delete tree; }
};

int my_empty(const GkExtent3d& box)
{
    return box.GetMin().x > box.GetMax().x;
}

GkTree* my_vertex_tree(const GkContext& context, const GkExtent3d& box, unsigned long count)
{
    const unsigned long entries = count < 1010 ? 100 : count / 10;
    const unsigned long nodes = entries / 10 ? entries / 10 : 1;
    return new (context) GkTree(box, entries, nodes);
}

// The solid line of a text file: at most 255 characters.
long my_skip_line(std::istream& in)
{
    int length = 0;
    for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get()) {
        if (c == '\r') {
            if (in.peek() == '\n')
                in.get();
            break;
        }
        if (++length > 255) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

uint32_t my_read_count(std::istream& in)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    in.read(reinterpret_cast<char*>(bytes), 4);
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

// Opens a triangle file and reads what precedes the first triangle: the
// solid line of text STL, the header and count of binary STL.
long my_open(std::ifstream& in, const char* name, GkPolygonFileType type, uint32_t& count)
{
    count = 0;
    if (!name || (int)type < 0 || (int)type > 2) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    in.open(name, type == GK_POLYGON_FILE_BINARY_STL ? std::ios::in | std::ios::binary : std::ios::in);
    if (!in.is_open() || !in.good()) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    if (type == GK_POLYGON_FILE_ASCII_STL) {
        long status = my_skip_line(in);
        if (status != 1000)
            return status;
    } else if (type == GK_POLYGON_FILE_BINARY_STL) {
        char header[80];
        in.read(header, 80);
        count = my_read_count(in);
    }
    if (!in.good()) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    return 1000;
}

// The next triangle; a binary file that ends before its count is damaged.
long my_next(std::istream& in, GkPolygonFileType type, GkVector3d* c, GkVector3d& normal, int& end)
{
    long status = gkpoly_ReadTriangle(in, type, c[0], c[1], c[2], normal, end);
    if (status == 1000 && end && type == GK_POLYGON_FILE_BINARY_STL) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    return status;
}

// Builds faces of three corners over shared vertices found in a tree.
struct my_FaceBuilder {
    GkPolyBrep* brep;
    GkTree* tree;
    double tolerance;
    GkPolyShell* shell = nullptr;
    long faces = 0;

    // Matches the corners with vertices in the tree within the squared
    // distance; moves matched corners onto their vertex when asked.
    long Match(GkVector3d* c, GkPolyVertex** v, double squared, double grow, int move, int match)
    {
        v[0] = v[1] = v[2] = nullptr;
        GkExtent3d box(c[0]);
        box.AddPoint3d(c[1]);
        box.AddPoint3d(c[2]);
        if (grow > 0.0)
            box.ExpandAbsolute(grow);
        GkTA<GkObject*> found(0, nullptr, 0);
        found.SetContext(brep->GetContext());
        long status = tree->GetObjectsInBox(box, found);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!match)
            return 1000;
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            if (!found[i] || !found[i]->IsKindOf(GK_TYPE_POLY_VERTEX))
                continue;
            GkPolyVertex* w = static_cast<GkPolyVertex*>(found[i]);
            for (int k = 0; k < 3; ++k)
                if (!v[k] && (w->GetPoint() - c[k]).LengthSquared() < squared) {
                    v[k] = w;
                    if (move)
                        c[k] = w->GetPoint();
                }
        }
        return 1000;
    }

    static int SameVertex(GkPolyVertex** v)
    {
        return (v[0] && (v[0] == v[1] || v[0] == v[2])) || (v[1] && v[1] == v[2]);
    }

    static int ShortSide(const GkVector3d* c, double squared)
    {
        return (c[0] - c[1]).LengthSquared() < squared || (c[1] - c[2]).LengthSquared() < squared ||
               (c[0] - c[2]).LengthSquared() < squared;
    }

    // Whether the triangle's height over its longest side is at most the
    // distance (always for three corners at one point): such a face has no
    // normal of its own.
    static int Flat(const GkVector3d* c, double distance)
    {
        const double longest = std::sqrt(std::fmax(std::fmax((c[0] - c[1]).LengthSquared(), (c[1] - c[2]).LengthSquared()),
                                                   (c[0] - c[2]).LengthSquared()));
        return ((c[1] - c[0]) * (c[2] - c[0])).Length() <= distance * longest;
    }

    // The face c0, c1, c2; normal null: computed from the loop.
    long Make(const GkVector3d* c, GkPolyVertex** v, const GkVector3d* normal)
    {
        GkPolyFace* face = gkpoly_NewFace(brep, tolerance, brep, nullptr, shell);
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        shell = face->GetPolyShell();
        face->SetLongValue(++faces);
        GkPolyLoop* loop = nullptr;
        long status = face->StartEdgeLoop(loop);
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        GkPolyEdge* edges[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < 3 && status == 1000; ++k)
            status = loop->AddEdge(tolerance, c[k], c[(k + 1) % 3], v[k], v[(k + 1) % 3], brep, edges[k], pendingEnd,
                                   pendingVertex);
        if (status == 1000)
            status = loop->FinishEdgeLoop(brep, pendingEnd);
        for (int k = 0; k < 3 && status == 1000; ++k)
            if (!v[k] && edges[k] && edges[k]->GetStartVertex())
                status = tree->AddToSpatialTree(GkExtent3d(c[k]), edges[k]->GetStartVertex(), 0);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        face->SetMaxDeviation(0.0);
        if (normal)
            face->SetNormal(*normal);
        else
            face->GetNormal(1, 0);
        return 1000;
    }
};

long my_sew_read(GkPolyBrep* brep, double tolerance)
{
    unsigned long glued = 0, open = 0;
    long status = brep->Sew(tolerance, 1, 0, 1, glued, open, 0, 0, nullptr);
    if (status == 1000 && open > 1)
        status = brep->Sew(tolerance, 1, 1, 1, glued, open, 0, 0, nullptr);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}


// The first pass of a reader: the box and count of the triangles. With
// skipZeroNormals, text STL facets with a zero normal are reported by their
// line number in the status's place and not counted.
long my_first_pass(const char* name, GkPolygonFileType type, int skipZeroNormals, GkExtent3d& box,
                   unsigned long& count)
{
    std::ifstream in;
    uint32_t records = 0;
    long status = my_open(in, name, type, records);
    if (status != 1000)
        return status;
    for (unsigned long i = 0, line = 1;; ++i) {
        if (type == GK_POLYGON_FILE_BINARY_STL && i >= records)
            break;
        // A number that does not scan leaves its coordinate at 0.
        GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)}, normal(0, 0, 0);
        int end = 0;
        if ((status = my_next(in, type, c, normal, end)) != 1000)
            return status;
        if (end)
            break;
        line += 7;
        if (skipZeroNormals && type == GK_POLYGON_FILE_ASCII_STL && normal.Length() < 1e-12) {
            if (line - 6 != 1000)
                gkos_ErrorMessage((long)(line - 6), "GkPoly", __LINE__, (unsigned short const*)0);
            continue;
        }
        ++count;
        for (int k = 0; k < 3; ++k)
            box.AddPoint3d(c[k]);
    }
    return 1000;
}

// The vertex tree over the box and the new B-rep of a reader.
long my_start_build(const GkContext& context, const GkExtent3d& box, unsigned long count, double tolerance,
                    my_TreeOwner& tree, my_BrepOwner& owner)
{
    tree.tree = my_vertex_tree(context, my_empty(box) ? GkExtent3d(GkVector3d(0, 0, 0)) : box, count);
    owner.brep = tree.tree ? my_new_brep(context, tolerance) : nullptr;
    if (!owner.brep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Whether a unit normal keeps the other two corners within half the
// tolerance of the first one's plane: then every corner lies within the
// tolerance of the plane the face is checked against (its centre and cached
// normal). A nearly parallel normal on a large facet can still miss that.
bool my_normal_fits(const GkVector3d* c, const GkVector3d& normal, double tolerance)
{
    return std::fabs((c[1] - c[0]).Dot(normal)) <= 0.5 * tolerance &&
           std::fabs((c[2] - c[0]).Dot(normal)) <= 0.5 * tolerance;
}

// A raw record that ended the file before its closing line carries no
// triangle when nothing of it was read.
bool my_raw_carries_triangle(int end, const GkVector3d* c)
{
    return !end || c[0].LengthSquared() != 0.0 || c[1].LengthSquared() != 0.0 || c[2].LengthSquared() != 0.0;
}

double my_diagonal(const GkExtent3d& box)
{
    return my_empty(box) ? 0.0 : box.GetSize().Length();
}

} // namespace

// ---- STL into a polygon B-rep ------------------------------------------------------

long GkPolyBrep::ReadFromSTLFile(const GkContext& context, const char* name, GkPolyBrep*& result, GkFileType type,
                                 int reverse, unsigned long buildMode)
{
    const GkPolygonFileType kind = type == 0 ? GK_POLYGON_FILE_ASCII_STL : GK_POLYGON_FILE_BINARY_STL;
    // Corners this close share a vertex and a side this short drops the facet,
    // whatever the size of the model.
    const double near = 1e-14;
    GkExtent3d box;
    unsigned long count = 0;
    long status = my_first_pass(name, kind, 1, box, count);
    if (status != 1000)
        return status;
    double scale = my_diagonal(box);
    if (!my_empty(box)) {
        const GkVector3d lo = box.GetMin(), hi = box.GetMax();
        scale = std::fmax(scale, std::fmax(std::fmax(std::fabs(lo.x), std::fabs(lo.y)), std::fabs(lo.z)));
        scale = std::fmax(scale, std::fmax(std::fmax(std::fabs(hi.x), std::fabs(hi.y)), std::fabs(hi.z)));
    }
    const double tolerance = 1e-7 * scale;
    my_TreeOwner tree;
    my_BrepOwner owner;
    if ((status = my_start_build(context, box, count, tolerance, tree, owner)) != 1000)
        return status;
    my_FaceBuilder builder{owner.brep, tree.tree, tolerance};
    {
        std::ifstream in;
        uint32_t records = 0;
        if ((status = my_open(in, name, kind, records)) != 1000)
            return status;
        int flip = 0;
        for (unsigned long i = 0;; ++i) {
            if (kind == GK_POLYGON_FILE_BINARY_STL && i >= records)
                break;
            // A number that does not scan leaves its coordinate at 0.
            GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)}, normal(0, 0, 0);
            int end = 0;
            if ((status = my_next(in, kind, c, normal, end)) != 1000)
                return status;
            if (end)
                break;
            const double length = normal.Length();
            if (length < 1e-12)
                continue;
            normal = normal * (1.0 / length);
            if (reverse)
                std::swap(c[0], c[2]);
            // A corner that shares a vertex stands where that vertex is, up to
            // the matching distance from where the file puts it, which on a
            // small model is far beyond the tolerance: the tests below look at
            // the face as it will be built.
            GkPolyVertex* v[3];
            if ((status = builder.Match(c, v, near, 0.0, 1, buildMode != 3)) != 1000)
                return status;
            // Corners on one line within the tolerance make a face that cannot
            // validate and that sewing would split against itself: the facet
            // is left out, as the polygon file reader leaves out slivers.
            if (my_FaceBuilder::Flat(c, tolerance))
                continue;
            const GkVector3d cross = (c[1] - c[0]) * (c[2] - c[0]);
            if (!builder.faces && cross.Dot(normal) < 0.0)
                flip = 1;
            if (flip)
                normal = normal * -1.0;
            // A stored normal that does not fit its own corners would leave the
            // face off its plane: the corners' normal is taken instead.
            if (!cross.IsParallelTo(normal, 0.005) || !my_normal_fits(c, normal, tolerance))
                normal = cross * (1.0 / cross.Length());
            if (my_FaceBuilder::SameVertex(v) || my_FaceBuilder::ShortSide(c, near))
                continue;
            if ((status = builder.Make(c, v, &normal)) != 1000)
                return status;
        }
    }
    delete tree.tree;
    tree.tree = nullptr;
    if (buildMode == 1 && (status = my_sew_read(owner.brep, tolerance)) != 1000)
        return status;
    result = owner.Release();
    return 1000;
}

// ---- any polygon file into a polygon B-rep --------------------------------------

long GkPolyBrep::ReadFromPolygonFile(const GkContext& context, const char* name, GkPolyBrep*& result,
                                     GkPolygonFileType type, int reverse, unsigned long buildMode,
                                     double* minAngleDegrees, int cleanUp)
{
    GkExtent3d box;
    unsigned long count = 0;
    long status = my_first_pass(name, type, 0, box, count);
    if (status != 1000)
        return status;
    const double tolerance = 1e-8 * my_diagonal(box);
    const double nearDistance = 100.0 * tolerance;
    const double near = nearDistance * nearDistance;
    my_TreeOwner tree;
    my_BrepOwner owner;
    if ((status = my_start_build(context, box, count, tolerance, tree, owner)) != 1000)
        return status;
    my_FaceBuilder builder{owner.brep, tree.tree, tolerance};
    {
        std::ifstream in;
        uint32_t records = 0;
        if ((status = my_open(in, name, type, records)) != 1000)
            return status;
        int computed = type == GK_POLYGON_FILE_RAW;
        int flip = 0;
        for (unsigned long i = 0;; ++i) {
            if (type == GK_POLYGON_FILE_BINARY_STL && i >= records)
                break;
            GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)}, stored(0, 0, 0);
            int end = 0;
            if ((status = my_next(in, type, c, stored, end)) != 1000)
                return status;
            if (end)
                break;
            if (reverse)
                std::swap(c[0], c[2]);
            if (my_FaceBuilder::ShortSide(c, near))
                continue;
            GkPolyVertex* v[3];
            if ((status = builder.Match(c, v, near, tolerance, 1, buildMode != 3)) != 1000)
                return status;
            if (my_FaceBuilder::SameVertex(v))
                continue;
            double sliver = 0.0;
            if (gkgu_LinePointDistance(c[0], c[1] - c[0], c[2], sliver) != 1000 || sliver < nearDistance)
                continue;
            const GkVector3d cross = (c[1] - c[0]) * (c[2] - c[0]);
            GkVector3d normal = cross;
            if (!computed) {
                normal = stored;
                if (!builder.faces) {
                    if (cross.Dot(stored) < 0.0)
                        flip = 1;
                    if (!cross.IsParallelTo(stored, 0.005)) {
                        GK_POLY_REPORT_TEXT(1023, "Bad normal vector found");
                        computed = 1;
                        normal = cross;
                    }
                }
                if (!computed && flip)
                    normal = normal * -1.0;
            }
            const double length = normal.Length();
            if (!(length > 0.0))
                continue;
            normal = normal * (1.0 / length);
            // A stored normal that leaves a corner off the face's plane gives
            // way to the corners' own for this facet.
            if (!computed && !my_normal_fits(c, normal, tolerance))
                normal = cross * (1.0 / cross.Length());
            if ((status = builder.Make(c, v, &normal)) != 1000)
                return status;
        }
    }
    delete tree.tree;
    tree.tree = nullptr;
    if (buildMode == 1) {
        unsigned long glued = 0, open = 0;
        if ((status = owner.brep->OrientedSew(tolerance, 1, glued, open, 1, 1, minAngleDegrees)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (cleanUp && open > 1 && (status = owner.brep->CleanSolidMesh()) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    result = owner.Release();
    return 1000;
}

long GkPolyBrep::ReadFromASCII(const GkContext& context, const char* name, GkPolyBrep*& result,
                               GkPolygonFileType type, int reverse, double* minAngleDegrees, int cleanUp)
{
    // Only raw triangle text is read here; other kinds read nothing.
    if (type != GK_POLYGON_FILE_RAW) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    const double near = 1e-16;
    GkExtent3d box;
    unsigned long count = 0;
    long status = 1000;
    uint32_t records = 0;
    {
        std::ifstream in;
        if ((status = my_open(in, name, type, records)) != 1000)
            return status;
        for (int end = 0; !end;) {
            GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)};
            if ((status = gkpoly_ReadRawTriangle(in, c[0], c[1], c[2], end)) != 1000)
                return status;
            ++count;
            // The box holds every triangle the second pass builds, the one in
            // a record that ended the file included: else a file of that one
            // triangle gets a zero tolerance.
            if (my_raw_carries_triangle(end, c))
                for (int k = 0; k < 3; ++k)
                    box.AddPoint3d(c[k]);
        }
    }
    const double tolerance = 1e-8 * my_diagonal(box);
    my_TreeOwner tree;
    my_BrepOwner owner;
    if ((status = my_start_build(context, box, count, tolerance, tree, owner)) != 1000)
        return status;
    my_FaceBuilder builder{owner.brep, tree.tree, tolerance};
    {
        std::ifstream in;
        if ((status = my_open(in, name, type, records)) != 1000)
            return status;
        for (int end = 0; !end;) {
            GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)};
            if ((status = gkpoly_ReadRawTriangle(in, c[0], c[1], c[2], end)) != 1000)
                return status;
            if (!my_raw_carries_triangle(end, c))
                break;
            if (reverse)
                std::swap(c[0], c[2]);
            GkPolyVertex* v[3];
            if ((status = builder.Match(c, v, near, 0.0, 0, 1)) != 1000)
                return status;
            if (my_FaceBuilder::SameVertex(v) || my_FaceBuilder::ShortSide(c, near))
                continue;
            double sliver = 0.0;
            if (gkgu_LinePointDistance(c[0], c[1] - c[0], c[2], sliver) != 1000 || sliver < tolerance)
                continue;
            if ((status = builder.Make(c, v, nullptr)) != 1000)
                return status;
        }
    }
    delete tree.tree;
    tree.tree = nullptr;
    unsigned long glued = 0, open = 0;
    if ((status = owner.brep->OrientedSew(tolerance, 1, glued, open, 1, 1, minAngleDegrees)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (open > 1 && (status = owner.brep->Sew(tolerance, 1, 1, 0, glued, open, 1, 0, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (cleanUp && (status = owner.brep->CleanSolidMesh()) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    result = owner.Release();
    return 1000;
}

// ---- the triangle bag -----------------------------------------------------------------

GkTriangleBag::GkTriangleBag(unsigned long blockSize) : m_sTriangles(0, nullptr, 0)
{
    m_sTriangles.SetContext(GetContext());
    m_sPool.Initialize(sizeof(GkTriangle), blockSize ? blockSize : 1, GetContext());
}

GkTriangleBag::~GkTriangleBag() {}

long GkTriangleBag::AddTriangle(const GkVector3d& first, const GkVector3d& second, const GkVector3d& third,
                                GkTriangle*& triangle)
{
    void* memory = m_sPool.GetNewElement();
    if (!memory) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTriangle* record = new (memory) GkTriangle;
    record->m_sPoints[0] = first;
    record->m_sPoints[1] = second;
    record->m_sPoints[2] = third;
    m_sTriangles.Add(record);
    m_sBox.AddPoint3d(first);
    m_sBox.AddPoint3d(second);
    m_sBox.AddPoint3d(third);
    triangle = record;
    return 1000;
}

long GkTriangleBag::ReadFromSTLFile(const GkContext& context, const char* name, GkTriangleBag*& bag,
                                    GkFileType type)
{
    bag = nullptr;
    std::unique_ptr<GkTriangleBag> made(new (context) GkTriangleBag(1000));
    if (!made) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    const GkPolygonFileType kind = type == 0 ? GK_POLYGON_FILE_ASCII_STL : GK_POLYGON_FILE_BINARY_STL;
    std::ifstream in;
    uint32_t records = 0;
    long status = my_open(in, name, kind, records);
    if (status != 1000)
        return status;
    for (unsigned long i = 0;; ++i) {
        if (kind == GK_POLYGON_FILE_BINARY_STL && i >= records)
            break;
        // A number that does not scan leaves its coordinate at 0.
        GkVector3d c[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)}, normal(0, 0, 0);
        int end = 0;
        if ((status = my_next(in, kind, c, normal, end)) != 1000)
            return status;
        if (end)
            break;
        // Unlike the B-rep reader, a text facet with a zero normal fails the
        // read: the bag keeps no facet it cannot vouch for.
        if (kind == GK_POLYGON_FILE_ASCII_STL && normal.Length() < 1e-12) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        GkTriangle* record = nullptr;
        if ((status = made->AddTriangle(c[0], c[1], c[2], record)) != 1000)
            return status;
    }
    bag = made.release();
    return 1000;
}

long GkTriangleBag::SplitBag(const GkContext& context, const GkExtent3d& box, GkTriangleBag*& inside,
                             GkTriangleBag*& outside)
{
    inside = outside = nullptr;
    std::unique_ptr<GkTriangleBag> in(new (context) GkTriangleBag(1000));
    std::unique_ptr<GkTriangleBag> out(new (context) GkTriangleBag(1000));
    if (!in || !out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    const GkVector3d lo = box.GetMin(), hi = box.GetMax();
    auto inBox = [&lo, &hi](const GkVector3d& p) {
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
    };
    for (unsigned long i = 0; i < m_sTriangles.GetSize(); ++i) {
        const GkVector3d* p = m_sTriangles[i]->m_sPoints;
        GkTriangleBag* target = inBox(p[0]) || inBox(p[1]) || inBox(p[2]) ? in.get() : out.get();
        GkTriangle* record = nullptr;
        long status = target->AddTriangle(p[0], p[1], p[2], record);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    inside = in.release();
    outside = out.release();
    return 1000;
}

long GkTriangleBag::CreatePolyBrep(const GkContext& context, GkPolyBrep*& result) const
{
    const double near = 1e-12;
    const double tolerance = 1e-6 * my_diagonal(m_sBox);
    my_TreeOwner tree;
    my_BrepOwner owner;
    long status = my_start_build(context, m_sBox, m_sTriangles.GetSize(), tolerance, tree, owner);
    if (status != 1000)
        return status;
    my_FaceBuilder builder{owner.brep, tree.tree, tolerance};
    for (unsigned long i = 0; i < m_sTriangles.GetSize(); ++i) {
        GkVector3d c[3] = {m_sTriangles[i]->m_sPoints[0], m_sTriangles[i]->m_sPoints[1],
                           m_sTriangles[i]->m_sPoints[2]};
        GkPolyVertex* v[3];
        if ((status = builder.Match(c, v, near, 0.0, 0, 1)) != 1000)
            return status;
        // Three corners on one line make a face that cannot validate: it is
        // skipped at the fixed distance of the short sides, or at the model's
        // tolerance where that is larger, since sewing at it flattens such
        // a face anyway.
        if (my_FaceBuilder::SameVertex(v) || my_FaceBuilder::ShortSide(c, near) ||
            my_FaceBuilder::Flat(c, std::fmax(std::sqrt(near), tolerance)))
            continue;
        if ((status = builder.Make(c, v, nullptr)) != 1000)
            return status;
    }
    delete tree.tree;
    tree.tree = nullptr;
    unsigned long glued = 0, open = 0;
    if ((status = owner.brep->Sew(tolerance, 1, 0, 1, glued, open, 0, 0, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    result = owner.Release();
    return 1000;
}

// ---- STL and DXF out ----------------------------------------------------------------

namespace {

// Every face made a triangle in place.
long my_triangulate_all(GkPolyBrep* brep)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0), made(0, nullptr, 0);
    faces.SetContext(brep->GetContext());
    made.SetContext(brep->GetContext());
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (faces[i]->IsTriangle())
            continue;
        if (faces[i]->TriangulatePlanar(made) == 1000)
            continue;
        long status = faces[i]->TriangulateSimple(made);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Faces that could not be written are told with their count.
long my_skipped(unsigned long skipped)
{
    if (!skipped)
        return 1000;
    char text[96];
    snprintf(text, sizeof(text), "%ld faces not written: not triangles", (long)skipped);
    GK_POLY_REPORT_TEXT(1023, text);
    return 1023;
}

} // namespace

long GkPolyBrep::WriteToSTLFile(const char* name, GkFileType type)
{
    long status = my_triangulate_all(this);
    if (status != 1000)
        return status;
    int failed = 0;
    GkPolygonSLAOutput writer(name, type, 0, failed);
    if (failed) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyFaces(faces);
    unsigned long skipped = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        if (edges.GetSize() != 3) {
            GK_POLY_REPORT(1001);
            ++skipped;
            continue;
        }
        GkVector3d points[3] = {edges[0]->GetStartPoint(), edges[1]->GetStartPoint(), edges[2]->GetStartPoint()};
        if ((status = writer.OutputPolygon(0, 3, points, nullptr, nullptr, nullptr)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    if ((status = writer.CompletedPolygonOutput()) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return my_skipped(skipped);
}

long GkPolyBrep::WriteToDXFFile(const char* name, GkFileType type, int quads)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    faces.SetContext(GetContext());
    vertices.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyFaces(faces);
    if (quads && faces.GetSize()) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    long status = my_triangulate_all(this);
    if (status != 1000)
        return status;
    int failed = 0;
    GkPolygonDXFOutput writer(name, type, 0, failed);
    if (failed) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GetPolyVertices(vertices);
    GetPolyFaces(faces);
    writer.writeDXF_start();
    writer.writeDXF_polyline(vertices.GetSize(), faces.GetSize());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        vertices[i]->SetLongValue((long)(i + 1));
        const GkVector3d& p = vertices[i]->GetPoint();
        writer.writeDXF_vert(p.x, p.y, p.z);
    }
    unsigned long skipped = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        if (edges.GetSize() != 3) {
            GK_POLY_REPORT(1001);
            ++skipped;
            continue;
        }
        GkPolyEdge* a = edges[0];
        GkPolyEdge* b = a->GetCCWPolyEdge();
        GkPolyEdge* c = b->GetCCWPolyEdge();
        writer.writeDXF_tri((unsigned long)a->GetStartVertex()->GetLongValue(),
                            (unsigned long)b->GetStartVertex()->GetLongValue(),
                            (unsigned long)c->GetStartVertex()->GetLongValue());
    }
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        vertices[i]->SetLongValue(0);
    writer.writeDXF_end();
    if ((status = writer.CompletedPolygonOutput()) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return my_skipped(skipped);
}
