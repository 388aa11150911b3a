#ifndef STEPSOLIDTEXT_H
#define STEPSOLIDTEXT_H

// STEP text of a tetrahedron solid, for the import tests and benchmarks.

#include <cstdio>
#include <string>

// Tetrahedron A(0,0,0) B(1,0,0) C(0,1,0) D(0,0,1), moved by dx along x, with
// outward loops ACB, ABD, ADC, BCD. Every number is base + the one below:
// faces #501..#504, shell #600, solid #700. With polyLoops the loops are poly
// loops; otherwise edge loops over the six line edges AB, AC, AD, BC, BD, CD.
// With bspline the faces lie on planar B-spline patches instead of planes.
// badFace (base included) names a face whose surface is missing.
inline std::string StepTetrahedron(unsigned base, double dx, bool polyLoops, bool bspline, unsigned badFace = 0,
                                   char const* shell = "CLOSED_SHELL")
{
    char const* names = "ABCD";
    double const v[4][3] = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
    int const loops[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    double const normals[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 1, 1}};
    int const edges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    std::string t;
    auto num = [base](unsigned n) { return "#" + std::to_string(base + n); };
    char buffer[400];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s=CARTESIAN_POINT('%c',(%.17g,%g,%g));\n%s=VERTEX_POINT('',%s);\n",
                      num(10 + i).c_str(), names[i], v[i][0], v[i][1], v[i][2], num(20 + i).c_str(),
                      num(10 + i).c_str());
        t += buffer;
    }
    for (int e = 0; e < 6; ++e) {
        int const a = edges[e][0], b = edges[e][1];
        std::snprintf(buffer, sizeof buffer,
                      "%s=DIRECTION('',(%g,%g,%g));\n%s=VECTOR('',%s,1.);\n%s=LINE('',%s,%s);\n"
                      "%s=EDGE_CURVE('',%s,%s,%s,.T.);\n",
                      num(100 + e).c_str(), v[b][0] - v[a][0], v[b][1] - v[a][1], v[b][2] - v[a][2],
                      num(110 + e).c_str(), num(100 + e).c_str(), num(120 + e).c_str(), num(10 + a).c_str(),
                      num(110 + e).c_str(), num(130 + e).c_str(), num(20 + a).c_str(), num(20 + b).c_str(),
                      num(120 + e).c_str());
        t += buffer;
    }
    for (int f = 0; f < 4; ++f) {
        int const* l = loops[f];
        if (bspline) {
            // The parallelogram l0, l1, l2, l1 + l2 - l0 over the face's plane.
            double const* p0 = v[l[0]];
            double const* p1 = v[l[1]];
            double const* p2 = v[l[2]];
            std::snprintf(buffer, sizeof buffer, "%s=CARTESIAN_POINT('',(%.17g,%.17g,%.17g));\n",
                          num(230 + f).c_str(), p1[0] + p2[0] - p0[0], p1[1] + p2[1] - p0[1], p1[2] + p2[2] - p0[2]);
            t += buffer;
            t += num(220 + f) + "=B_SPLINE_SURFACE_WITH_KNOTS('',1,1,((" + num(10 + l[0]) + "," + num(10 + l[2]) +
                 "),(" + num(10 + l[1]) + "," + num(230 + f) +
                 ")),.UNSPECIFIED.,.F.,.F.,.F.,(2,2),(2,2),(0.,1.),(0.,1.),.UNSPECIFIED.);\n";
        } else {
            std::snprintf(buffer, sizeof buffer,
                          "%s=DIRECTION('',(%g,%g,%g));\n%s=AXIS2_PLACEMENT_3D('',%s,%s,$);\n%s=PLANE('',%s);\n",
                          num(200 + f).c_str(), normals[f][0], normals[f][1], normals[f][2], num(210 + f).c_str(),
                          num(10 + l[0]).c_str(), num(200 + f).c_str(), num(220 + f).c_str(), num(210 + f).c_str());
            t += buffer;
        }
        std::string loop;
        if (polyLoops) {
            loop = num(300 + f) + "=POLY_LOOP('',(" + num(10 + l[0]) + "," + num(10 + l[1]) + "," + num(10 + l[2]) +
                   "));\n";
        } else {
            std::string uses;
            for (int k = 0; k < 3; ++k) {
                int const a = l[k], b = l[(k + 1) % 3];
                for (int e = 0; e < 6; ++e) {
                    bool const forward = edges[e][0] == a && edges[e][1] == b;
                    bool const backward = edges[e][0] == b && edges[e][1] == a;
                    if (!forward && !backward)
                        continue;
                    unsigned const use = 400 + 10 * f + k;
                    t += num(use) + "=ORIENTED_EDGE('',*,*," + num(130 + e) + "," + (forward ? ".T." : ".F.") + ");\n";
                    uses += (k ? "," : "") + num(use);
                }
            }
            loop = num(300 + f) + "=EDGE_LOOP('',(" + uses + "));\n";
        }
        t += loop + num(310 + f) + "=FACE_OUTER_BOUND(''," + num(300 + f) + ",.T.);\n";
        std::string const surface = badFace == base + 501 + f ? num(999) : num(220 + f);
        t += num(501 + f) + "=" + (polyLoops ? "FACE_SURFACE" : "ADVANCED_FACE") + "('F" + std::to_string(f) +
             "',(" + num(310 + f) + ")," + surface + ",.T.);\n";
    }
    t += num(600) + "=" + std::string(shell) + "(''," + "(" + num(501) + "," + num(502) + "," + num(503) + "," +
         num(504) + "));\n";
    t += num(700) + "=" + (polyLoops ? "FACETED_BREP" : "MANIFOLD_SOLID_BREP") + "('solid'," + num(600) + ");\n";
    return t;
}

#endif
