#ifndef SWEPTTESTSUPPORT_H
#define SWEPTTESTSUPPORT_H

// What the tests of the ruled, revolved, extruded and swept surfaces share:
// reading NURBS records back, and matrices for moving surfaces.

#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace swept_test {

using neutral_test::P;

inline point NurbsPoint(surface const* record, double u, double v)
{
    point p = P(0, 0, 0);
    EXPECT_EQ(0, N_surevn(record, u, v, 1, 1, &p));
    return p;
}

struct Knots {
    double u0, u1, v0, v1;
};

inline Knots KnotRange(surface const* record)
{
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(record, &n, &m, nullptr, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    return Knots{knotsU[du], knotsU[ku - du], knotsV[dv], knotsV[kv - dv]};
}

inline double DistanceToZAxis(point const& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// A rotation of a quarter turn about z followed by a move of (1, -2, 3).
double const kQuarterZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
double const kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
double const kTwice[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
double const kThrice[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
double const kStretchX[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Evaluates a surface over a small grid of its parameter range and checks
// that moving the surface moved every point with the matrix.
template <class Surface>
void ExpectMovesWithMatrix(Surface& surface, neutral_test::Matrix4 const& m)
{
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, surface.GetParameterRange(u0, u1, v0, v1));
    point before[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(1000, surface.Evaluate(u0 + (u1 - u0) * i / 2, v0 + (v1 - v0) * j / 2, before[i][j]));
    ASSERT_EQ(1000, surface.Transform(&m.matrix));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            point after;
            ASSERT_EQ(1000, surface.Evaluate(u0 + (u1 - u0) * i / 2, v0 + (v1 - v0) * j / 2, after));
            neutral_test::ExpectPoint(m.Apply(before[i][j]), after, 1e-9);
        }
}

// Serializes, reads back, and checks the text read serializes byte for byte
// the same.
inline void ExpectRoundTrip(QxSpxSurface const* surface, int minorType)
{
    std::string const text = neutral_test::Text(surface);
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, neutral_test::ReadSurface(text, ws(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(minorType, read->GetMinorType());
    EXPECT_EQ(text, neutral_test::Text(read.get()));
}

// A copy is as deep as the surface and carries its own copy of the attributes.
inline void ExpectCopyWithAttributes(QxSpxSurface* surface)
{
    surface->AddAttribute(new QxSpxColor(0.25, 0.5, 1.0));
    QxSpxSurface* made = nullptr;
    ASSERT_EQ(1000, surface->MakeCopy(made));
    QxStdAutoPtr<QxSpxSurface> copy(made);
    EXPECT_EQ(surface->GetMinorType(), copy->GetMinorType());
    EXPECT_EQ(neutral_test::Text(surface), neutral_test::Text(copy.get()));
    ASSERT_NE(nullptr, copy->GetFirstAttribute());
    EXPECT_NE(surface->GetFirstAttribute(), copy->GetFirstAttribute());
    EXPECT_EQ(1, copy->GetFirstAttribute()->GetType());
}

} // namespace swept_test

#endif
