// Named routines that this library does not provide fail cleanly here; the
// trimmed-surface tessellation now lives in tess.cpp.
#include "fitcore.hpp"
