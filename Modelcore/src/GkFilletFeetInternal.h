#ifndef GKFILLETFEETINTERNAL_H
#define GKFILLETFEETINTERNAL_H

// The ball's feet a rolling-ball Jacobian load last evaluated on the offset
// surfaces. The equation object that asks for the load evaluates the same
// surfaces at the same parameters again straight after (the section plane's
// row, the plane's adjustment); reading the feet back spares those
// evaluations and gives the very same bits. A load keeps the feet only once it
// has evaluated both, and the asker forgets them before every load, so what it
// reads always comes from the load it has just made.

#include "GkSurface.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstring>

namespace gkfillet_feet {

// Plain numbers only, so that the thread's copy is set up with the thread
// and every access is a plain look-up, not a first-use check.
struct Feet {
    GkSurface const* surface[2];
    double uv[2][2];
    double P[2][3], Su[2][3], Sv[2][3];
};

inline void my_put(double* to, GkVector3d const& v)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

inline GkVector3d my_get(double const* from)
{
    return GkVector3d(from[0], from[1], from[2]);
}

inline Feet& Last()
{
    static thread_local Feet feet = {};
    return feet;
}

inline void Forget(Feet& f)
{
    f.surface[0] = f.surface[1] = nullptr;
}

inline void Forget()
{
    Forget(Last());
}

inline void Keep(int i, GkSurface const* surface, GkVector2d const& uv, GkVector3d const& P, GkVector3d const& Su,
                 GkVector3d const& Sv)
{
    Feet& f = Last();
    f.surface[i] = surface;
    f.uv[i][0] = uv.x;
    f.uv[i][1] = uv.y;
    my_put(f.P[i], P);
    my_put(f.Su[i], Su);
    my_put(f.Sv[i], Sv);
}

// The first derivatives of surface at uv, read back when the last load
// evaluated exactly there (the parameters compared bit for bit), otherwise
// evaluated (sides 0, 0, as the loads evaluate).
// The record is the thread's own (Last()), fetched once by a caller that
// forgets and reads it around a load: each fetch is a library call here.
inline long Evaluate(Feet const& f, GkSurface const& surface, GkVector2d const& uv, GkVector3d& P, GkVector3d& Su,
                     GkVector3d& Sv)
{
    double const at[2] = {uv.x, uv.y};
    for (int i = 0; i < 2; ++i)
        if (f.surface[i] == &surface && std::memcmp(f.uv[i], at, sizeof at) == 0) {
            P = my_get(f.P[i]);
            Su = my_get(f.Su[i]);
            Sv = my_get(f.Sv[i]);
            return 1000;
        }
    return surface.Evaluate1stDerivatives(uv, 0, 0, P, Su, Sv);
}

inline long Evaluate(GkSurface const& surface, GkVector2d const& uv, GkVector3d& P, GkVector3d& Su, GkVector3d& Sv)
{
    return Evaluate(Last(), surface, uv, P, Su, Sv);
}

} // namespace gkfillet_feet

#endif
