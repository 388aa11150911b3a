#ifndef GKPOLYTRIANGLEREADERS_H
#define GKPOLYTRIANGLEREADERS_H

// The triangle readers of the polygon-file importers, with a status: the
// importers' void form (`my_read_triangle`) answers through its end flag
// only, so tests and fuzzing call these.
//
// 1000 with end 0: a triangle was delivered. 1000 with end 1: the file ended
// cleanly where a triangle could start (an ASCII STL end marker, the end of
// the data; the raw reader also ends at a closing line without a line end).
// 1001 (reported), end 1 and no triangle: a binary record cut short, a file
// ending inside a facet or raw triangle, a vertex line without three numbers
// or a line longer than 255 characters. Numbers never depend on the process
// locale.

#include "GkPoly.h"

#include <istream>

long gkpoly_ReadTriangle(std::istream& stream, GkPolygonFileType type, GkVector3d& v1, GkVector3d& v2,
                         GkVector3d& v3, GkVector3d& normal, int& end);
long gkpoly_ReadRawTriangle(std::istream& stream, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, int& end);

#endif
