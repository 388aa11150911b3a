// Polygon-model helpers shared by the mesh's own sources.
#ifndef GKPOLYINTERNAL_H
#define GKPOLYINTERNAL_H

class GkPolyFace;

// Whether every corner of a face lies on the line of its longest edge, within
// 1e-12 times that edge's length when it is longer than 1 (a face of two
// edges or fewer, or with no edge longer than 1e-12, counts as such).
// The face's own degeneracy test, without marking its cached normal, so that
// sewing can ask before it moves a corner.
int gkpoly_CornersOnOneLine(const GkPolyFace* face);

#endif
