#ifndef GKBREPCLOSEINTERNAL_H
#define GKBREPCLOSEINTERNAL_H

// Shared by the region closing test and the face maker: a scope within which
// the outer side of a face closed on itself, as the geometry tells it, is
// found once.

#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <vector>

class GkFace;
class GkFaceuse;
class GkSurface;

// While a scope lives, the outside-by-geometry test keeps the outer side it
// finds for a face closed on itself, with what that answer was read from:
// the face, its surface, the surface's record, the face's domain, its two
// faceuses, and the bytes of everything the surface is evaluated from (its
// form, degrees, knots and control net). A later test of the same face on
// the same thread reads it back while all of these are the same: the answer
// is then the one the test would find again. The face maker asks twice, as
// its face closes a region and again once it has given the face its domain;
// a full-turn sweep that makes one closed face asks once more as its sewing
// settles the outside. Scopes nest; the innermost keeps answers, and hands
// the one it holds on to the enclosing scope as it ends when reading it said
// nothing (no report). A scope opened silent-only reads back only such
// answers: the question asked again then says what it said the first time,
// nothing.
class GkClosedFaceSideScope {
public:
    explicit GkClosedFaceSideScope(int silentOnly = 0);
    ~GkClosedFaceSideScope();
    GkClosedFaceSideScope(GkClosedFaceSideScope const&) = delete;
    GkClosedFaceSideScope& operator=(GkClosedFaceSideScope const&) = delete;

    struct Answer {
        int known = 0;
        GkFace const* face = nullptr;
        GkSurface const* surface = nullptr;
        void const* record = nullptr;
        GkExtent2d domain;
        GkFaceuse const* upward = nullptr;
        GkFaceuse const* downward = nullptr;
        GkFaceuse* outer = nullptr;
        std::vector<unsigned char> evaluation; // the surface's form, degrees, knots and net, byte for byte
        int silent = 0;                        // reading it reported nothing
    };
    // The innermost live scope's answer, or null without a scope; with
    // whether that scope is silent-only.
    static Answer* Current(int* silentOnly = nullptr);

private:
    GkClosedFaceSideScope* m_pOuter;
    int m_bSilentOnly;
    Answer m_Answer;
};

// While a scope lives, the one surface normal last evaluated through
// EvaluateNormal below is kept with the point and sides it was asked at and
// the bytes of everything its surface is evaluated from (form, degrees,
// knots and control net). A later ask at the same point and sides, of a
// surface evaluated from the same bytes, reads it back: the B-spline
// surfaces a sweep makes, and the analytic copies that share their net, all
// find their normal from those bytes alone, so the answer is the one
// evaluating again would give. A full-turn sweep asks for its profile's
// surface normal at the domain's corner, and the outer side of the closed
// face it makes asks again there (a sphere's pole, where the normal is found
// by sampling). Only an answer whose evaluation succeeded and reported
// nothing is kept, and only an ask that says so keeps (the sweep's, for a
// profile running from the axis back to it, whose corner is a pole). Scopes
// nest; the innermost keeps.
class GkSurfaceNormalScope {
public:
    GkSurfaceNormalScope();
    ~GkSurfaceNormalScope();
    GkSurfaceNormalScope(GkSurfaceNormalScope const&) = delete;
    GkSurfaceNormalScope& operator=(GkSurfaceNormalScope const&) = delete;

    // The surface's EvaluateNormal, read back within a scope as above; kept
    // in its place when keep is non-zero.
    static long EvaluateNormal(GkSurface const* surface, GkVector2d const& uv, int sideU, int sideV,
                               GkVector3d& normal, int keep);

private:
    GkSurfaceNormalScope* m_pOuter;
    int m_bKnown = 0;
    GkVector2d m_sUV;
    int m_iSideU = 0;
    int m_iSideV = 0;
    GkVector3d m_sNormal;
    std::vector<unsigned char> m_vEvaluation;
};

#endif
