// What a face gives the outside world besides its topology: triangles from
// the NURBS library's tessellator, wireframe or shaded graphics, and a
// trimmed-surface text file.

#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkPolygonOutputCallback.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_error.h"
#include "spx.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

// Ends the library workspace on every return path once it was opened.
class my_Workspace {
public:
    my_Workspace() { N_inurbs(&m_sStacks); }
    ~my_Workspace() { N_enurbs(&m_sStacks); }
    stacks* Get() { return &m_sStacks; }

private:
    // Copying is barred because two owners of one workspace would both call N_enurbs on it when
    // they go out of scope.
    my_Workspace(const my_Workspace&) = delete;
    my_Workspace& operator=(const my_Workspace&) = delete;

    stacks m_sStacks{};
};

// Surface copies made for one output, deleted on return.
class my_Copies {
public:
    ~my_Copies()
    {
        for (GkSurface* s : m_aCopies)
            delete s;
    }
    // Hands back a B-spline copy with its net ready and a library record behind it. The copy stays
    // owned by this object, so callers use it until the object goes and never delete it. A source
    // that copies into another surface kind yields 1006.
    long Make(const GkContext& context, const GkSurface& from, GkBSplineSurface*& copy)
    {
        copy = nullptr;
        GkSurface* made = nullptr;
        // The copy is stored before the status is looked at, so an object that a failing Copy left
        // behind is still deleted with the others.
        long status = from.Copy(context, made);
        if (made)
            m_aCopies.push_back(made);
        if (status != 1000)
            return status;
        if (!made || !made->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            return 1006;
        copy = static_cast<GkBSplineSurface*>(made);
        if (copy->EnsureNet() != 1000 || !copy->GetQdNurbPointer())
            return 1006;
        return 1000;
    }

private:
    std::vector<GkSurface*> m_aCopies;
};

// "%16.16lf" without the locale: the file is the same in every locale.
std::string my_fixed(double value)
{
    // The longest finite double in fixed form has a sign, 309 digits, a point and 16 decimals, 327
    // characters in all, so 400 are enough.
    char buf[400];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 16);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    // A finite value already has at least 18 characters ("0.0000000000000000"), so the padding
    // shows only on short texts such as "inf", which gets 13 leading blanks.
    if (text.size() < 16)
        text.insert(0, 16 - text.size(), ' ');
    return text;
}

// Returns 1 or 0 instead of the fputs result, so that callers can gather many writes into one flag
// with &= and report once at the end.
int my_puts(FILE* file, const std::string& text)
{
    return std::fputs(text.c_str(), file) < 0 ? 0 : 1;
}

} // namespace

// ---- graphics -------------------------------------------------------------------

long GkFace::OutputGraphics(unsigned long mode, int, int reverseNormals, double chordHeight, double angle,
                            unsigned long, unsigned long, double, double) const
{
    // Modes 1 and 5 draw edges and vertices, differing only in the kind handed to the edges; mode
    // 3 draws triangles through OutputPolygons. Other modes draw nothing here and still return
    // 1000. The first edge or vertex that fails ends the output.
    const unsigned long kind = (mode == 5 || mode == 6) ? 2 : 1;
    if (mode == 1 || mode == 5) {
        const GkContext& context = *GetContext();
        GkTA<GkEdge*> edges(context);
        GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            long status = edges[i]->OutputGraphics(kind, chordHeight, angle);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
        }
        GkTA<GkVertex*> vertices(context);
        GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            long status = vertices[i]->OutputGraphics();
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
        }
        return 1000;
    }
    if (mode == 3) {
        GkPolygonOutputCallback sink;
        // The second tolerance passed here is below the first for a positive chord height, so
        // OutputPolygons replaces it once the first is settled: 0.1 arrives as 0.1 and 0.01 and is
        // used as 0.1 and 0.05.
        long status = OutputPolygons(chordHeight, chordHeight / 10.0, reverseNormals, sink);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- polygons -------------------------------------------------------------------

long GkFace::OutputPolygons(double tolerance1, double tolerance2, int reverseNormals,
                            GkPolygonOutputCallback& sink) const
{
    // Turns the face into triangles in four steps: the trim loops become library curve records,
    // the surface is tessellated with retries, the result is broken into corner indices, and each
    // triangle is evaluated and handed to the sink. Nothing reaches the sink before the
    // tessellation has succeeded, but a sink that fails midway has already received the earlier
    // triangles.
    const GkContext* contextPointer = GetContext();
    GkSurface* surface = GetSurface();
    if (!contextPointer || !surface) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *contextPointer;
    double tolerance3 = 1e-7;
    // Declared ahead of the curve guard and the surface copies, so it is destroyed after them. The
    // loop arrays and the tessellator's results are requested through it and are read until the
    // last triangle is out.
    my_Workspace workspace;
    stacks* ws = workspace.Get();

    // A first tolerance that is zero, negative or tiny means the caller gave none: it is taken
    // from the size of the face, so a box diagonal of 30 gives 0.1.
    if (tolerance1 < 1e-12) {
        GkExtent3d box;
        long status = CalculateBoundingBox(box);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        tolerance1 = (box.m_vMax - box.m_vMin).Length() / 300.0;
    }
    // Runs after the default above, because the second tolerance is judged against the final first
    // one.
    if (tolerance2 < tolerance1)
        tolerance2 = tolerance1 / 2.0;
    // Kept because the retry loop changes both tolerances and goes back to these values halfway.
    const double start1 = tolerance1, start2 = tolerance2;

    GkTA<unsigned long> counts(context);
    GkTA<GkBSplineCurve*> curves(context);
    // Guarded before they are made: a boundary cut short by the heap leaves
    // the copies made so far.
    GkObjsDelete<GkBSplineCurve*> curvesGuard(&curves);
    long status = CreateOrientedTrimBoundary(context, 1, 1, counts, curves);
    if (status != 1000) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    // Loops without curves (vertex loops) bound nothing; a face with nothing
    // else has no area to tessellate.
    GkTA<unsigned long> firsts(context), sizes(context);
    // Curves of all loops lie one after another in a single array, so a loop is known by its first
    // index and its size. Counts 4, 0, 3 give firsts 0, 4 and sizes 4, 3, with next ending at 7.
    unsigned long next = 0;
    for (unsigned long l = 0; l < counts.GetSize(); ++l) {
        if (counts[l] > 0) {
            firsts.Add(next);
            sizes.Add(counts[l]);
        }
        next += counts[l];
    }
    // The second test makes sure that every index formed from firsts and sizes below lies inside
    // the curve array.
    if (sizes.GetSize() == 0 || next > curves.GetSize()) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    const int loops = (int)sizes.GetSize();

    // The library's arrays are described by their highest index, not their length, hence the "- 1"
    // on the sizes here and below. The first loop with curves is passed as the outer one, which
    // leaves loops - 1 inner loops and loops - 2 as their highest index.
    int** innerCounts = S_geti2d(0, loops - 1, ws);
    curve**** inner = S_getcuc(0, ws);
    curve*** innerLoops = S_getcub(loops - 2, ws);
    curve*** outer = S_getcub(0, ws);
    if (!innerCounts || !inner || !innerLoops || !outer) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    inner[0] = innerLoops;
    int outerLast = 0;
    for (int l = 0; l < loops; ++l) {
        curve** records = S_getcua((int)sizes[l] - 1, ws);
        if (!records) {
            GK_FACE_REPORT(1001);
            return 1001;
        }
        for (unsigned long k = 0; k < sizes[l]; ++k) {
            GkBSplineCurve* piece = curves[firsts[l] + k];
            status = piece ? piece->ConvertTo2D() : 1006;
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // Knot removal only slims the curve down, so a failure is reported and the curve is
            // used as it is.
            if (piece->RemoveExtraKnots(1e-6) != 1000)
                GK_FACE_REPORT(1001);
            // The record is fetched after both edits, so it is that of the curve in its final
            // form. The curve object keeps owning it and must outlive the tessellation.
            records[k] = GET_QD_CURVE(piece);
        }
        if (l == 0) {
            outer[0] = records;
            outerLast = (int)sizes[l] - 1;
        } else {
            innerCounts[0][l - 1] = (int)sizes[l] - 1;
            innerLoops[l - 1] = records;
        }
    }

    // An offset surface is tessellated through its B-spline base, and the offset is added to the
    // evaluated points afterwards. Other surface kinds, and offsets of them, end with 1001.
    const GkSurface* chosen = nullptr;
    double offset = 0.0;
    if (surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        chosen = surface;
    } else if (surface->IsKindOf(GK_TYPE_OFFSET_SURFACE)) {
        const GkOffsetSurface* offsetSurface = static_cast<const GkOffsetSurface*>(surface);
        if (offsetSurface->GetBaseSurface() && offsetSurface->GetBaseSurface()->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
            chosen = offsetSurface->GetBaseSurface();
            offset = offsetSurface->GetOffsetDistance();
        }
    }
    if (!chosen) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    my_Copies copies;
    GkBSplineSurface* first = nullptr;
    status = copies.Make(context, *chosen, first);
    if (status != 1000) {
        GK_FACE_REPORT(1006);
        return 1006;
    }

    // The tessellator may alter the record it is given: every attempt works
    // on a fresh copy, and the first copy stays for evaluation.
    int innerLast = loops - 2;
    double* u = nullptr;
    double* v = nullptr;
    int lastPoint = -1, lastTriangle = -1;
    int* table = nullptr;
    int done = 0;
    for (int j = 0; j < 12 && !done; ++j) {
        // The first six tries refine and the next six coarsen, both from the starting values. A
        // first tolerance of 0.1 is tried as 0.1, 0.05 and so on to 0.003125, then again as 0.1,
        // 0.2 and so on to 3.2.
        if (j == 6) {
            tolerance1 = start1;
            tolerance2 = start2;
            tolerance3 = 1e-7;
        }
        GkBSplineSurface* attempt = nullptr;
        status = copies.Make(context, *chosen, attempt);
        if (status != 1000) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        short result = N_tessur(static_cast<::surface*>(attempt->GetQdNurbPointer()), outer, inner, 0, &outerLast,
                                &innerLast, innerCounts, tolerance2, tolerance1, tolerance3, &u, &v, &lastPoint,
                                &table, &lastTriangle, ws);
        if (result != 1) {
            done = 1;
        } else if (j < 6) {
            tolerance1 /= 2.0;
            tolerance2 /= 2.0;
            tolerance3 /= 1.5;
        } else {
            tolerance1 *= 2.0;
            tolerance2 *= 2.0;
            tolerance3 *= 1.5;
        }
    }
    if (!done) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    int* corner[3] = {nullptr, nullptr, nullptr};
    int last = -1;
    // Afterwards triangle k has its corners at corner[0][k], corner[1][k] and corner[2][k], which
    // index u and v. last is the highest triangle index, so -1 makes the loop below do nothing.
    if (N_tesbat(&table, &lastTriangle, &lastPoint, &corner[0], &corner[1], &corner[2], &last, ws) == 1) {
        GK_FACE_REPORT(1001);
        return 1001;
    }

    for (int k = 0; k <= last; ++k) {
        GkVector3d points[3], normals[3];
        GkVector2d uvPoints[3];
        for (int c = 0; c < 3; ++c) {
            const int i = corner[c][k];
            uvPoints[c] = GkVector2d(u[i], v[i]);
            if (first->EvaluatePoint(uvPoints[c], points[c]) != 1000)
                GK_FACE_REPORT(1001);
            if (first->EvaluateNormal(uvPoints[c], 1, 1, normals[c]) != 1000)
                GK_FACE_REPORT(1001);
            // The offset is applied before the normal may be flipped; the other way round,
            // reversed normals would move the points to the opposite side of the base surface.
            points[c] = points[c] + offset * normals[c];
            if (reverseNormals)
                normals[c] = -normals[c];
        }
        // The surface handed over is the local copy, which is deleted when this method returns, so
        // a sink must not hold on to it.
        status = sink.OutputPolygon(0, 3, points, normals, uvPoints, first);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- the trimmed-surface file -------------------------------------------------------

void GkFace::WriteAsTrimmedSurface(const char* path) const
{
    // Writes one text file in sections, where each list is headed by its length: loops, 3D curves,
    // UV curves, orientations and loop points, followed by the UV domain and the surface. Errors
    // are reported and not returned, since the method has no result.
    const GkContext* contextPointer = GetContext();
    if (!path || !contextPointer) {
        GK_FACE_REPORT(1007);
        return;
    }
    const GkContext& context = *contextPointer;
    GkTA<unsigned long> counts(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkBSplineCurve*> uvCurves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> points(context);
    long status = CreateCurvesFromFace(context, 1, counts, &curves, &uvCurves, orientations, points);
    GkObjsDelete<GkCurve*> curvesGuard(&curves);
    GkObjsDelete<GkBSplineCurve*> uvGuard(&uvCurves);
    if (status != 1000)
        GK_FACE_REPORT(status);

    GkBrep* brep = GetBrep();
    // "w+" empties an existing file; the later openings use "a+" to add to its end. The file is
    // closed in between because the curves and the surface write themselves by path, and buffered
    // text must be on disk before theirs.
    FILE* file = std::fopen(path, "w+");
    if (!file) {
        GK_FACE_REPORT(1001);
        return;
    }
    int ok = my_puts(file, my_fixed(brep ? brep->GetTolerance() : 0.0) + " - Brep Tolerance\n");
    ok &= my_puts(file, "1 - Number Faces In Brep\n");
    ok &= std::fprintf(file, "%ld - Number Loops\n", (long)counts.GetSize()) > 0;
    for (unsigned long i = 0; i < counts.GetSize(); ++i)
        ok &= std::fprintf(file, "%ld\n", (long)counts[i]) > 0;
    ok &= std::fprintf(file, "%ld - 3D Curves\n", (long)curves.GetSize()) > 0;
    ok &= std::fclose(file) == 0;
    if (!ok)
        GK_FACE_REPORT(1001);

    // A curve that cannot be written is reported and passed over, while the count in the section
    // heading still includes it.
    auto writeCurve = [&](const GkCurve* c) {
        if (!c || !c->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            GK_FACE_REPORT(1001); // no record format for other curves
            return;
        }
        if (static_cast<const GkBSplineCurve*>(c)->WriteToFile(path, 0) != 1000)
            GK_FACE_REPORT(1001);
    };
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        writeCurve(curves[i]);

    file = std::fopen(path, "a+");
    if (!file) {
        GK_FACE_REPORT(1001);
        return;
    }
    ok = std::fprintf(file, "%ld - UV Curves\n", (long)uvCurves.GetSize()) > 0;
    ok &= std::fclose(file) == 0;
    if (!ok)
        GK_FACE_REPORT(1001);
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
        writeCurve(uvCurves[i]);

    file = std::fopen(path, "a+");
    if (!file) {
        GK_FACE_REPORT(1001);
        return;
    }
    ok = std::fprintf(file, "%ld - Curve Orientations\n", (long)orientations.GetSize()) > 0;
    // Orientations are written as signs: the value 1 becomes 1 and other values become -1.
    for (unsigned long i = 0; i < orientations.GetSize(); ++i)
        ok &= my_puts(file, orientations[i] == 1 ? "1\n" : "-1\n");
    ok &= std::fprintf(file, "%ld - Loop Points\n", (long)points.GetSize()) > 0;
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        ok &= my_puts(file, my_fixed(points[i].x) + " " + my_fixed(points[i].y) + " " + my_fixed(points[i].z) + "\n");
    ok &= my_puts(file, "1  -- Surface Orientation\n");
    const GkExtent2d domain = GetUVDomain();
    ok &= my_puts(file, my_fixed(domain.GetMin().x) + " " + my_fixed(domain.GetMin().y) + " " +
                            my_fixed(domain.GetMax().x) + " " + my_fixed(domain.GetMax().y) + "\n");
    ok &= std::fclose(file) == 0;
    if (!ok)
        GK_FACE_REPORT(1001);

    // The surface goes last. If it is missing or not a B-spline, this is reported, and the
    // sections before it are already in the file.
    GkSurface* surface = GetSurface();
    if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
        GK_FACE_REPORT(1001);
        return;
    }
    if (static_cast<GkBSplineSurface*>(surface)->WriteToFile(path, 0, 0) != 1000)
        GK_FACE_REPORT(1001);
}
