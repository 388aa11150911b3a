#ifndef GKBREPCLOSEINTERNAL_H
#define GKBREPCLOSEINTERNAL_H

// Shared by the region closing test and the face maker: a scope within which
// the outer side of a face closed on itself, as the geometry tells it, is
// found once.

#include "GkExtent2d.h"

class GkFace;
class GkFaceuse;
class GkSurface;

// While a scope lives, the outside-by-geometry test keeps the outer side it
// finds for a face closed on itself, with what that answer was read from:
// the face, its surface, the surface's record, the face's domain and its
// two faceuses. A later test of the same face on the same thread reads it
// back while all of these are the same. The face maker asks twice, as its
// face closes a region and again once it has given the face its domain; in
// between nothing edits a surface, so a face over the same domain has the
// same answer. Scopes nest; only the innermost keeps answers.
class GkClosedFaceSideScope {
public:
    GkClosedFaceSideScope();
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
    };
    // The innermost live scope's answer, or null without a scope.
    static Answer* Current();

private:
    GkClosedFaceSideScope* m_pOuter;
    Answer m_Answer;
};

#endif
