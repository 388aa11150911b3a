#ifndef NEUTRALTESTSUPPORT_H
#define NEUTRALTESTSUPPORT_H

// What the neutral curve and surface tests share: reading text records back
// from a string, writing an object's text, points, bilinear patches and 4 x 4
// matrices of the outside library.

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace neutral_test {

typedef qxtest::MemoryInput StringInput;

inline std::string Text(QxSpxObject const* object)
{
    QxStdString text;
    EXPECT_EQ(1000, SerializeToString(object, text));
    return std::string(text.c_str());
}

inline long ReadCurve(std::string const& text, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& curve)
{
    StringInput input(text);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    return UnSerialize(reader, workspace, curve);
}

inline long ReadSurface(std::string const& text, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& surface)
{
    StringInput input(text);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    return UnSerialize(reader, workspace, surface);
}

inline point P(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// The bilinear NURBS patch over [0, 1] x [0, 1] on four control points,
// each x, y, z and weight (-DBL_MAX where the patch is not rational):
// corners[0] at (u, v) = (0, 0), [1] at (0, 1), [2] at (1, 0), [3] at (1, 1).
inline QxSpxSURFACE* NewBilinearSurface(stacks* workspace, double const (*corners)[4])
{
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 1, 1, 1, 1, 3, 3, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    for (int k = 0; k < 4; ++k)
        A_getcpt(corners[k][0], corners[k][1], corners[k][2], corners[k][3], &rows[k / 2][k % 2]);
    double const knots[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        ku[i] = knots[i];
        kv[i] = knots[i];
    }
    return new QxSpxSURFACE(s, workspace);
}

inline void ExpectPoint(point const& expected, point const& actual, double tolerance = 1e-9)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

struct Matrix4 {
    Matrix4(double const (*linear)[3], double tx, double ty, double tz)
    {
        for (int i = 0; i < 4; ++i) {
            rows[i] = values[i];
            for (int j = 0; j < 4; ++j)
                values[i][j] = (i == j) ? 1.0 : 0.0;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                values[i][j] = linear[i][j];
        values[0][3] = tx;
        values[1][3] = ty;
        values[2][3] = tz;
        matrix.last_row = 3;
        matrix.last_col = 3;
        matrix.rows = rows;
        matrix.kind = 0;
        matrix.band = 4;
    }
    point Apply(point const& p) const
    {
        point r;
        A_trapoi(p, &matrix, &r);
        return r;
    }
    double values[4][4];
    double* rows[4];
    rmatrix matrix;
};

} // namespace neutral_test

#endif
