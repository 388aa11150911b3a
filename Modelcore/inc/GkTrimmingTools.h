#ifndef GKTRIMMINGTOOLS_H
#define GKTRIMMINGTOOLS_H

// Tools for faces on closed surfaces and for trim curves along seams.

class GkContext;
class GkFace;
template <class T> class GkTA;

class GkTrimmingTools {
public:
    // Cuts a face along the seams of its closed surface; the new faces join
    // the face's B-rep and are listed.
    static long SplitAtSeams(GkContext const& context, double tolerance, GkFace* face, GkTA<GkFace*>& pieces,
                             int alsoAtMiddle);
};

#endif
