// B_CURVE and B_SURFACE nodes as NURBS: distinct knots expanded by their
// multiplicities, homogeneous vertices split into poles and weights. Every
// count is checked against the lists it indexes.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"
#include "QxSpxBSplineUtils.h"

#include <cmath>

#include <spx/alloc.h>

namespace {

// Curves and surfaces follow the same path: read and bound the counts, expand the knots with
// MakeKnots, fetch the flat vertex list with my_Vertices, then divide each vertex by its weight.
// The order matters, because the loops and allocations rely on counts and dimensions checked
// earlier. Knots, poles and weights are allocated from a QxSpxStack local to the routine, and the
// shared makers turn them into the final geometry. A surface may afterwards be enlarged to the
// extended range stored with its node.
char const* const s_source = "QxSpxParasolidProcessor";

// The largest count a file may give: far above any real model, low enough
// that every product below stays in range.
int const s_maxCount = 1 << 20;

long my_Weight(double w)
{
    // The callers divide by w directly after this test, so zero, negative, infinite and NaN
    // weights have to stop here. Vertices without weights pass with 1.0.
    if (!std::isfinite(w) || !(w > 0))
        PS_FAIL(1001);
    return 1000;
}

// Returns the flat list together with the two values that say how to cut it up. The combination of
// rational and dimension is not judged here, as curves accept more forms than surfaces.
long my_Vertices(QxSpxParasolidProcessor const& processor, QxParasolidData const& nurbs,
                 QxStdVector<double>& vertices, bool& rational, short& dimension)
{
    QxParasolidData const* holder = nullptr;
    PS_PASS_ON(processor.FollowPointer(nurbs, "bspline_vertices", holder));
    PS_PASS_ON(holder->GetDoubleVector(QxStdString("vertices"), vertices));
    PS_PASS_ON(nurbs.GetLogical(QxStdString("rational"), rational));
    PS_PASS_ON(nurbs.GetShortInt(QxStdString("vertex_dim"), dimension));
    return 1000;
}

} // namespace

// With count 8, knots 0, 0.5, 1 and multiplicities 4, 1, 4, the loop keeps 4, 1 and 3 copies. The
// array comes from the caller's local stack, so the caller's stack must outlive its use. The
// unnamed knot type argument has no influence on the result.
long QxSpxParasolidProcessor::MakeKnots(QxParasolidData const& node, QxStdString const&,
                                        QxStdString const& knotsField, QxStdString const& multField,
                                        unsigned int count, QxSpxStack& local, double*& knots)
{
    QxParasolidData const* set = nullptr;
    QxParasolidData const* mult = nullptr;
    PS_PASS_ON(QxFOIsOkay(knotsField));
    PS_PASS_ON(QxFOIsOkay(multField));
    PS_PASS_ON(FollowPointer(node, knotsField.c_str(), set));
    PS_PASS_ON(FollowPointer(node, multField.c_str(), mult));
    QxStdVector<double> distinct;
    QxStdVector<short> multiplicities;
    PS_PASS_ON(set->GetDoubleVector(QxStdString("knots"), distinct));
    PS_PASS_ON(mult->GetShortIntVector(QxStdString("mult"), multiplicities));
    // The file's multiplicities are taken as far as they fill the knot
    // vector: one of 0 or below adds nothing, and what would go past the
    // full count is dropped from the end. The shared expansion then gets
    // exactly what is kept; too few knots are still refused there.
    if (multiplicities.size() < distinct.size())
        PS_FAIL(1001);
    QxStdVector<double> kept;
    QxStdVector<int> wide;
    unsigned int remaining = count;
    for (size_t i = 0; i < distinct.size() && remaining != 0; ++i) {
        if (multiplicities[i] <= 0)
            continue;
        // The casts to unsigned depend on the test above: a multiplicity of -1 would otherwise
        // turn into a huge number and fill all the remaining places.
        unsigned int const take =
            static_cast<unsigned int>(multiplicities[i]) < remaining ? static_cast<unsigned int>(multiplicities[i])
                                                                     : remaining;
        kept.push_back(distinct[i]);
        wide.push_back(static_cast<int>(take));
        remaining -= take;
    }
    PS_PASS_ON(QxFOIsOkay(kept));
    PS_PASS_ON(QxFOIsOkay(wide));
    PS_PASS_ON(MakeBSplineKnots(count, static_cast<unsigned int>(kept.size()), kept, wide, local(), knots));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessBCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxParasolidData const* nurbs = nullptr;
    PS_PASS_ON(FollowPointer(node, "nurbs", nurbs));
    int n = 0, degree = 0, count = 0;
    PS_PASS_ON(MakeCounts(*nurbs, "n_vertices", "degree", n, degree, count));
    // A curve of degree 3 needs at least 4 vertices. The bounds come before the count is cast to
    // unsigned and before anything is allocated from n.
    if (degree < 1 || n < degree + 1 || n > s_maxCount)
        PS_FAIL(1001);
    QxSpxStack local;
    double* knots = nullptr;
    PS_PASS_ON(MakeKnots(*nurbs, QxStdString("knot_type"), QxStdString("knots"), QxStdString("knot_mult"),
                         static_cast<unsigned int>(count), local, knots));
    QxStdVector<double> vertices;
    bool rational = false;
    short dimension = 0;
    PS_PASS_ON(my_Vertices(*this, *nurbs, vertices, rational, dimension));
    // Three values per vertex are read in two ways: as x, y and weight when rational, and as x, y,
    // z otherwise.
    bool planar = dimension == 2 || (dimension == 3 && rational);
    // A weight needs a coordinate of its own: a rational plane curve of two
    // values per vertex, or fewer than two values, cannot be read.
    if (dimension < 2 || dimension > 4 || (dimension == 2 && rational) || (dimension == 4 && !rational))
        PS_FAIL(1001);
    // Dividing the list size avoids a product that could overflow, and the test above has ruled
    // out a dimension of 0. Eleven values of dimension 3 hold 3 whole vertices, so n = 4 is
    // refused; surplus values are ignored.
    if (vertices.size() / static_cast<std::uint32_t>(dimension) < static_cast<std::uint32_t>(n))
        PS_FAIL(1001);
    // The allocators are given the highest index, so n - 1 yields room for n entries.
    point* poles = S_getp1d(n - 1, local());
    double* weights = S_getr1d(n - 1, local());
    if (poles == nullptr || weights == nullptr)
        PS_FAIL(1002);
    std::uint32_t k = 0;
    for (int i = 0; i < n; ++i, k += static_cast<std::uint32_t>(dimension)) {
        if (planar) {
            double w = rational ? vertices[k + 2] : 1.0;
            PS_PASS_ON(my_Weight(w));
            // The stored coordinates are already multiplied by the weight: 6, 2 with weight 2
            // becomes the pole (3, 1, 0).
            poles[i] = QxMakeVector(vertices[k] / w, vertices[k + 1] / w, 0.0);
            weights[i] = w;
        } else {
            double w = rational ? vertices[k + 3] : 1.0;
            PS_PASS_ON(my_Weight(w));
            poles[i] = QxMakeVector(vertices[k] / w, vertices[k + 1] / w, vertices[k + 2] / w);
            weights[i] = w;
        }
    }
    PS_PASS_ON(MakeBSplineCurve(degree, n, poles, weights, knots, workspace, result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessBSurface(QxParasolidData const& node, bool extend,
                                              QxStdAutoPtr<QxSpxSurface>& result)
{
    QxParasolidData const* nurbs = nullptr;
    PS_PASS_ON(FollowPointer(node, "nurbs", nurbs));
    int nu = 0, du = 0, ku = 0, nv = 0, dv = 0, kv = 0;
    PS_PASS_ON(MakeCounts(*nurbs, "n_u_vertices", "u_degree", nu, du, ku));
    PS_PASS_ON(MakeCounts(*nurbs, "n_v_vertices", "v_degree", nv, dv, kv));
    // Each count can pass while the grid is too large: 2000 by 2000 gives 4000000, above the limit
    // of 1048576. The product is formed in long long, and this bound is what keeps the int product
    // nu * nv further down in range.
    if (du < 1 || dv < 1 || nu < du + 1 || nv < dv + 1 || nu > s_maxCount || nv > s_maxCount ||
        static_cast<long long>(nu) * nv > s_maxCount)
        PS_FAIL(1001);
    QxSpxStack local;
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    PS_PASS_ON(MakeKnots(*nurbs, QxStdString("u_knot_type"), QxStdString("u_knots"), QxStdString("u_knot_mult"),
                         static_cast<unsigned int>(ku), local, uKnots));
    PS_PASS_ON(MakeKnots(*nurbs, QxStdString("v_knot_type"), QxStdString("v_knots"), QxStdString("v_knot_mult"),
                         static_cast<unsigned int>(kv), local, vKnots));
    QxStdVector<double> vertices;
    bool rational = false;
    short dimension = 0;
    PS_PASS_ON(my_Vertices(*this, *nurbs, vertices, rational, dimension));
    // Surfaces take x, y, z or x, y, z, weight and have no planar form. This has to precede the
    // division by dimension below.
    if (!((!rational && dimension == 3) || (rational && dimension == 4)))
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    if (vertices.size() / static_cast<std::uint32_t>(dimension) < static_cast<std::uint32_t>(nu * nv))
        PS_FAIL(1001);
    point** poles = S_getp2d(nu - 1, nv - 1, local());
    double** weights = S_getr2d(nu - 1, nv - 1, local());
    if (poles == nullptr || weights == nullptr)
        PS_FAIL(1002);
    // The file's list runs through v fastest, so pole [i][j] starts at (i * nv + j) * dimension.
    // With nv = 4 and dimension 3, pole [1][2] starts at 18.
    std::uint32_t k = 0;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j, k += static_cast<std::uint32_t>(dimension)) {
            double w = rational ? vertices[k + 3] : 1.0;
            PS_PASS_ON(my_Weight(w));
            weights[i][j] = w;
            poles[i][j] = QxMakeVector(vertices[k] / w, vertices[k + 1] / w, vertices[k + 2] / w);
        }
    QxStdAutoPtr<QxSpxSurface> made;
    PS_PASS_ON(MakeBSplineSurface(du, dv, nu, nv, poles, weights, uKnots, vKnots, workspace, made));
    // The plain surface is stored before the extension is looked at, so the early returns below
    // deliver it as it is. If a later step fails, result is already filled, and only the status
    // tells of the failure.
    result.reset(made.release());
    if (!extend)
        return 1000;
    unsigned int dataIndex = 0;
    PS_PASS_ON(node.GetPointerIndex(QxStdString("data"), dataIndex));
    QxParasolidData const* data = NodeOf(dataIndex);
    // The data node is optional; without it the surface keeps its natural range.
    if (data == nullptr)
        return 1000;
    QxPsInterval eu{}, ev{};
    PS_PASS_ON(data->GetInterval(QxStdString("extended_uint"), eu));
    PS_PASS_ON(data->GetInterval(QxStdString("extended_vint"), ev));
    // A null start of the u interval means that no extended range is given.
    if (eu.first == QxParasolidNullDouble)
        return 1000;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    PS_PASS_ON(result->GetParameterRange(u0, u1, v0, v1));
    // One side reaching outward is enough. For a surface over 0 to 1 in both directions, a u
    // interval of -0.1 to 1.1 leads to an extension, while 0.2 to 0.8 in both directions changes
    // nothing, so the surface is never trimmed here for lying wholly inside.
    if (u0 > eu.first || eu.second > u1 || v0 > ev.first || ev.second > v1)
        PS_PASS_ON(QxSpxExtendedSurface::MakeExtendedSurface(result, eu.first, eu.second, ev.first, ev.second));
    return 1000;
}
