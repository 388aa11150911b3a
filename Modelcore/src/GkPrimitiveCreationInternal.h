#ifndef GKPRIMITIVECREATIONINTERNAL_H
#define GKPRIMITIVECREATIONINTERNAL_H

// Non-zero while a sphere's or a torus's builder revolves its profile a full
// turn (on this thread): of the profile's curves one alone leaves the axis,
// and its turn makes one face closed on itself, the whole solid. That face
// is then made as the topology sweep makes it, without the sweep's maps, and
// the sewing after it, which would find nothing to join, is not run.
extern thread_local int gkprim_oneFaceTurn;

// Non-zero: every full turn goes through the topology sweep and its sewing,
// as for any other profile (the tests compare the two ways with it).
extern thread_local int gkprim_sweepEveryTurn;

#endif
