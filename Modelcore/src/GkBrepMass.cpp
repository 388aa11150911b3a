// Precise mass properties of a B-rep: faces by boundary integration (solids,
// and sheets as plates of a thickness), wire edges as tubes, isolated
// vertices as balls, each with a density of its own when an attribute says so.

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <cstdio>

namespace {

// The attribute that overrides (density, thickness or radius) on one element.
unsigned long const kMassOverrideId = 201;

// (density, size) from the record, replaced by the element's attribute; a
// density that is practically zero counts as 1.
void my_density_and_size(GkAObject const* element, double density, double size, double& outDensity,
                         double& outSize)
{
    outDensity = density;
    outSize = size;
    GkAttribute* attribute = element->FindAttribute(kMassOverrideId);
    if (attribute && attribute->GetNumDoubleElements() >= 2) {
        GkVector3d const value = static_cast<GkVector3dAttribute*>(attribute)->GetValue();
        outDensity = value.x;
        outSize = value.y;
    }
    if (outDensity < 1e-12)
        outDensity = 1.0;
}

GkRegion* my_region_of(GkFaceuse const* use)
{
    GkShell* shell = use ? use->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

int my_is_void(GkRegion const* region)
{
    return !region || region->IsVoid();
}

struct MassSums {
    double& area;
    double& volume;
    double& mass;
    GkTA<GkVector3d>& moments;

    void Add(double density, double a, double v, GkTA<GkVector3d> const& m)
    {
        area += a;
        volume += v;
        mass += density * v;
        for (unsigned long i = 0; i < 4 && i < m.GetSize(); ++i)
            moments[i] = moments[i] + m[i];
        for (unsigned long i = 4; i < 8 && i < m.GetSize(); ++i)
            moments[i] = moments[i] + density * m[i];
    }
};

// Moves one element's moments from a reference point to another that lies
// at offset c from it (coordinates about the new point are those about the
// old one plus c), given the element's area a and volume v: the parallel-axis
// identities, exact up to rounding of the offset terms.
void my_MoveMoments(GkTA<GkVector3d>& m, double a, double v, GkVector3d const& c)
{
    double const weights[2] = {a, v};
    for (int k = 0; k < 2; ++k) {
        double const w = weights[k];
        GkVector3d const first = m[4 * k + 0];
        GkVector3d const squares = m[4 * k + 1];
        GkVector3d const products = m[4 * k + 2];
        GkVector3d const polar = m[4 * k + 3];
        GkVector3d const sq(squares.x + 2.0 * c.x * first.x + c.x * c.x * w,
                            squares.y + 2.0 * c.y * first.y + c.y * c.y * w,
                            squares.z + 2.0 * c.z * first.z + c.z * c.z * w);
        m[4 * k + 0] = GkVector3d(first.x + c.x * w, first.y + c.y * w, first.z + c.z * w);
        m[4 * k + 1] = sq;
        m[4 * k + 2] = GkVector3d(products.x + c.y * first.z + c.z * first.y + c.y * c.z * w,
                                  products.y + c.x * first.z + c.z * first.x + c.x * c.z * w,
                                  products.z + c.x * first.y + c.y * first.x + c.x * c.y * w);
        m[4 * k + 3] = GkVector3d(polar.x + (sq.y - squares.y) + (sq.z - squares.z),
                                  polar.y + (sq.x - squares.x) + (sq.z - squares.z),
                                  polar.z + (sq.x - squares.x) + (sq.y - squares.y));
    }
}

} // namespace

long GkBrep::ComputePreciseProperties(double tolerance, GkVector3d const& origin,
                                      GkMassPropertyBehavior const& behavior, double& area, double& volume,
                                      double& mass, GkTA<GkVector3d>& moments) const
{
    area = 0.0;
    volume = 0.0;
    mass = 0.0;
    for (unsigned long i = 0; i < moments.GetSize(); ++i)
        moments[i] = GkVector3d(0.0, 0.0, 0.0);
    GkExtent3d box;
    long status = CalculateBoundingBox(box, 0);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkVector3d const size = box.GetSize();
    double const h = std::fmax(size.x, std::fmax(size.y, size.z));
    double const scale = h * h / 100.0;
    // The faces are integrated about the centre of the box: about a point far
    // away the volume terms of a face grow with the distance and cancel
    // between the faces, so a small solid far out would keep only the
    // rounding of large numbers. The moments are moved back to the origin
    // argument afterwards.
    GkVector3d const centre = 0.5 * (box.GetMin() + box.GetMax());
    GkVector3d const offset = centre - origin;
    moments.SetSize(8);
    MassSums sums{area, volume, mass, moments};
    GkContext const& context = *GetContext();
    GkTA<GkVector3d> m(context);

    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long j = 0; j < faces.GetSize(); ++j) {
        GkFace* face = faces[j];
        double density = 1.0;
        double thickness = 0.0;
        my_density_and_size(face, behavior.m_dDensity, behavior.m_dSheetThickness, density, thickness);
        GkFaceuse* f0 = nullptr;
        GkFaceuse* f1 = nullptr;
        face->GetFaceuses(f0, f1);
        if (!f0 || !f1)
            GKBREP_OP_FAIL(1006);
        GkRegion* const regions[2] = {my_region_of(f0), my_region_of(f1)};
        int separates = regions[0] != regions[1];
        for (int side = 0; side < 2; ++side) {
            GkFaceuse* use = side == 0 ? f0 : f1;
            if (behavior.m_nRegionRule == 1)
                separates = 0;
            int const ownVoid = my_is_void(regions[side]);
            int const otherVoid = my_is_void(regions[1 - side]);
            int const picked = (behavior.m_nFaceuseSelection == 0 && !ownVoid && otherVoid) ||
                               (behavior.m_nFaceuseSelection == 1 && side == 0) || behavior.m_nFaceuseSelection == 2;
            int const counted = (!separates && thickness > 1e-12 && side == 0) || picked ||
                                (behavior.m_nRegionRule == 0 && !ownVoid);
            if (!counted)
                continue;
            char line[64];
            std::snprintf(line, sizeof line, "Face # %ld\n", (long)j);
            gkos_WriteBuffer(line);
            double a = 0.0;
            double v = 0.0;
            if (separates) {
                status = face->ComputePreciseProperties(use->GetOrientation(), tolerance, centre, scale, 0.0, a, v, m);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                my_MoveMoments(m, a, v, offset);
                sums.Add(density, a, v, m);
            } else if (thickness > 1e-12) {
                // A plate: counted once, whichever side was reached first.
                status = face->ComputePreciseProperties(use->GetOrientation(), tolerance, centre, scale, thickness, a,
                                                        v, m);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                // The face integration signs volumes by the side it walks; a
                // plate has its volume whichever side reached it first.
                if (v < 0.0) {
                    v = -v;
                    for (unsigned long k = 4; k < 8 && k < m.GetSize(); ++k)
                        m[k] = -1.0 * m[k];
                }
                my_MoveMoments(m, a, v, offset);
                sums.Add(density, a, v, m);
                break;
            }
        }
    }

    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!edge->IsWire())
            continue;
        double density = 1.0;
        double radius = 0.0;
        my_density_and_size(edge, behavior.m_dDensity, behavior.m_dWireRadius, density, radius);
        double length = 0.0;
        double a = 0.0;
        double v = 0.0;
        status = edge->ComputePreciseProperties(tolerance, origin, radius, length, a, v, m);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        sums.Add(density, a, v, m);
    }

    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        if (!vertex->IsShellVertex())
            continue;
        double density = 1.0;
        double rho = 0.0;
        my_density_and_size(vertex, behavior.m_dDensity, behavior.m_dPointRadius, density, rho);
        double const fourPi = 12.566370614359172;
        double const A = fourPi * rho * rho;
        double const V = fourPi * rho * rho * rho / 3.0;
        // The ball counts as its area and volume concentrated at its centre:
        // its own moments about the centre (2/5 m rho^2 and the shell's
        // 2/3 A rho^2) are left out, as callers have always received them.
        GkVector3d const p = vertex->GetPoint() - origin;
        GkVector3d const squares(p.x * p.x, p.y * p.y, p.z * p.z);
        GkVector3d const products(p.y * p.z, p.x * p.z, p.x * p.y);
        GkVector3d const polar(squares.y + squares.z, squares.x + squares.z, squares.x + squares.y);
        m.SetSize(8);
        double const weights[2] = {A, V};
        for (int k = 0; k < 2; ++k) {
            m[4 * k + 0] = weights[k] * p;
            m[4 * k + 1] = weights[k] * squares;
            m[4 * k + 2] = weights[k] * products;
            m[4 * k + 3] = weights[k] * polar;
        }
        sums.Add(density, A, V, m);
    }
    return 1000;
}
