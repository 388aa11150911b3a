#ifndef GKGRID2D_H
#define GKGRID2D_H

// A uniform grid of cells over a 2D box (usually a face's parameter box)
// that files caller objects as points or boxes and answers which of them lie
// in a query box. Cells hold singly linked lists of pooled nodes, newest
// first; objects are only added, never removed. Points and boxes are given in
// 3D and only their x and y (u and v) are used.

#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkMemBlockMgr.h"
#include "GkObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector2d.h"

class GkGrid2D;
class GkGrid2DList;
class GkPolyEdge;

struct GkGrid2DElement {
    long m_lVisited; // the number of the last box query that met it, 0 for none
    GkExtent2d m_sBox;
    void* m_pData; // the caller's object
    long m_lPoint; // 1 for an object filed as a point
    void Init()
    {
        m_lVisited = 0;
        m_pData = nullptr;
        m_lPoint = 0;
    }
};

class GkGrid2DList {
public:
    GkGrid2DList* m_pNext;
    GkGrid2DElement* m_pElement;
    void Init(GkGrid2DList* next, GkGrid2DElement* element)
    {
        m_pNext = next;
        m_pElement = element;
    }
};

struct GkVoxel2D {
    GkGrid2D* m_pGrid;
    GkGrid2DList* m_pFirst;
    void Init(GkGrid2D* grid)
    {
        m_pGrid = grid;
        m_pFirst = nullptr;
    }
};

class GkGrid2D : public GkObject {
public:
    // counts: nu and nv, each at least 1. Made in a context, whose pool holds
    // the cells and the pools.
    GkGrid2D(const GkExtent2d& box, unsigned long* counts);
    virtual ~GkGrid2D();

    long GetVoxelAddress(const GkVector2d& point, long* index, int& outside) const;
    long FindVoxelsInBox(const GkExtent2d& box, GkSArray<GkVoxel2D*>& cells) const;
    long AddPointObject(void* data, const GkVector3d& point);
    long AddObject(void* data, const GkExtent3d& box);
    void GetObjectsInBox(const GkExtent3d& box, GkTA<GkPolyEdge*>& objects);

private:
    GkGrid2D(const GkGrid2D&) = delete;
    GkGrid2D& operator=(const GkGrid2D&) = delete;

    GkExtent2d m_sBox;
    unsigned long m_ulNu;
    unsigned long m_ulNv;
    GkVector2d m_sCellSize;
    double m_dTolerance;
    GkVoxel2D** m_pCells; // nu row pointers into one block of nu * nv records
    GkMemBlockMgr m_sElementPool;
    GkMemBlockMgr m_sListPool;
    long m_lQueries; // box queries so far
};

#endif
