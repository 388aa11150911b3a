#ifndef GKBREPCLOSEINTERNAL_H
#define GKBREPCLOSEINTERNAL_H

// Shared by the region closing test and the face maker: a scope within which
// the outer side of a face closed on itself, as the geometry tells it, is
// found once.

#include "GkExtent2d.h"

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

#endif
