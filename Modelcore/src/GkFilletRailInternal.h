#ifndef GKFILLETRAILINTERNAL_H
#define GKFILLETRAILINTERNAL_H

// What the fillet sources know of a rail on its original face without
// classifying it. Not part of the library's interface.

class GkEdge;
class GkFace;
class GkFilletEdge;
class GkFilletSolver;

// Whether the rail, a whole circle round the solver's rounded rim, lies on
// the face away from every boundary of it, seen at a classification
// tolerance tol: the rail is then one piece on the face, met by no vertex
// and by no edge but the seam handed back (none on a plane), which ends
// that piece. False for anything it does not know.
bool gkfs_RailClearOnFace(const GkFilletSolver& solver, const GkFilletEdge& rail, const GkFace* face, double tol,
                          const GkEdge** seamMet);

#endif
