// The two-dimensional grid: cells over a box, objects filed as points or
// boxes in pooled per-cell lists, and box queries that report each object
// once through the elements' visited flags.

#include "GkGrid2D.h"

#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cmath>

GkGrid2D::GkGrid2D(const GkExtent2d& box, unsigned long* counts)
    : m_sBox(box), m_ulNu(counts && counts[0] ? counts[0] : 1), m_ulNv(counts && counts[1] ? counts[1] : 1),
      m_sCellSize(0.0, 0.0), m_dTolerance(0.0), m_pCells(nullptr), m_lQueries(0)
{
    const GkVector2d size = box.GetSize();
    m_sCellSize = GkVector2d(size.x / (double)m_ulNu, size.y / (double)m_ulNv);
    m_dTolerance = (std::fmax(m_sCellSize.x, m_sCellSize.y) + 1.0) * 1e-6 / 100.0;
    GkMemPool* pool = GetMemPool();
    // Every cell, row pointer, element and list node is written before it is
    // read: nothing here needs memory cleared in advance.
    unsigned long cells = 0, bytes = 0;
    GkVoxel2D* records = nullptr;
    if (!__builtin_mul_overflow(m_ulNu, m_ulNv, &cells) &&
        !__builtin_mul_overflow(cells, (unsigned long)sizeof(GkVoxel2D), &bytes))
        records = static_cast<GkVoxel2D*>(gkos_Malloc(bytes, pool));
    try {
        m_pCells = records ? static_cast<GkVoxel2D**>(gkos_Malloc(m_ulNu * sizeof(GkVoxel2D*), pool)) : nullptr;
    } catch (...) {
        // No destructor runs for a grid whose construction throws.
        gkos_Free(records, pool);
        throw;
    }
    if (!m_pCells) {
        if (records)
            gkos_Free(records, pool);
        GK_REPORT(1001);
        return;
    }
    for (unsigned long i = 0; i < m_ulNu; ++i) {
        m_pCells[i] = records + i * m_ulNv;
        for (unsigned long j = 0; j < m_ulNv; ++j)
            m_pCells[i][j].Init(this);
    }
    const unsigned long perBlock = 10 * m_ulNu * m_ulNv < 300 ? 10 * m_ulNu * m_ulNv : 300;
    m_sElementPool.Initialize(sizeof(GkGrid2DElement), perBlock, GetContext());
    m_sListPool.Initialize(sizeof(GkGrid2DList), perBlock, GetContext());
    m_sElementPool.SetClearBlocks(0);
    m_sListPool.SetClearBlocks(0);
}

GkGrid2D::~GkGrid2D()
{
    if (m_pCells) {
        GkMemPool* pool = GetMemPool();
        gkos_Free(m_pCells[0], pool);
        gkos_Free(m_pCells, pool);
        m_pCells = nullptr;
    }
}

namespace {

// The cell along one axis of a point offset from the box's low side, a
// point outside going to the nearest cell, and one that is not a number (it
// has no nearest) to the first. (In line: the grid's queries ask it for both
// corners of every box, its fillings for every point.)
inline long my_cell_index(double offset, double extent, unsigned long count, int& outside)
{
    double f = extent > 0.0 ? offset / extent : 0.0;
    if (f < 0.0 || f > 1.0)
        outside = 1;
    // Cast to an integer, a fraction that is not a number would index far
    // outside the cells.
    if (f != f) {
        outside = 1;
        f = 0.0;
    }
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    if (f > 0.999999999999)
        f -= 1e-12;
    // f is not negative here: the cast drops the fraction as a floor would.
    long index = (long)((double)count * f);
    if (index >= (long)count)
        index = (long)count - 1;
    return index;
}

} // namespace

long GkGrid2D::GetVoxelAddress(const GkVector2d& point, long* index, int& outside) const
{
    const GkVector2d size = m_sBox.GetSize();
    outside = 0;
    index[0] = my_cell_index(point.x - m_sBox.GetMin().x, size.x, m_ulNu, outside);
    index[1] = my_cell_index(point.y - m_sBox.GetMin().y, size.y, m_ulNv, outside);
    return 1000;
}

long GkGrid2D::FindVoxelsInBox(const GkExtent2d& box, GkSArray<GkVoxel2D*>& cells) const
{
    cells.ReSet();
    if (!m_pCells)
        return 1001;
    const GkVector2d low(box.GetMin().x - m_dTolerance, box.GetMin().y - m_dTolerance);
    const GkVector2d high(box.GetMax().x + m_dTolerance, box.GetMax().y + m_dTolerance);
    long a[2], b[2];
    int outside = 0;
    long status = GetVoxelAddress(low, a, outside);
    if (status == 1000)
        status = GetVoxelAddress(high, b, outside);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (long i = a[0]; i <= b[0]; ++i)
        for (long j = a[1]; j <= b[1]; ++j)
            cells.Add(&m_pCells[i][j]);
    return 1000;
}

long GkGrid2D::AddPointObject(void* data, const GkVector3d& point)
{
    GkGrid2DElement* element = m_pCells ? static_cast<GkGrid2DElement*>(m_sElementPool.GetNewElement()) : nullptr;
    GkGrid2DList* node = element ? static_cast<GkGrid2DList*>(m_sListPool.GetNewElement()) : nullptr;
    if (!node) {
        GK_REPORT(1001);
        return 1001;
    }
    element->Init();
    element->m_lPoint = 1;
    element->m_sBox = GkExtent2d(GkVector2d(point.x, point.y));
    element->m_pData = data;
    const GkVector2d size = m_sBox.GetSize();
    int outside = 0;
    const long iu = my_cell_index(point.x - m_sBox.GetMin().x, size.x, m_ulNu, outside);
    const long iv = my_cell_index(point.y - m_sBox.GetMin().y, size.y, m_ulNv, outside);
    GkVoxel2D& cell = m_pCells[iu][iv];
    node->Init(cell.m_pFirst, element);
    cell.m_pFirst = node;
    return 1000;
}

long GkGrid2D::AddObject(void* data, const GkExtent3d& box)
{
    GkGrid2DElement* element = m_pCells ? static_cast<GkGrid2DElement*>(m_sElementPool.GetNewElement()) : nullptr;
    if (!element) {
        GK_REPORT(1001);
        return 1001;
    }
    element->Init();
    element->m_sBox = GkExtent2d(GkVector2d(box.GetMin().x, box.GetMin().y), GkVector2d(box.GetMax().x, box.GetMax().y));
    element->m_pData = data;
    GkVoxel2D* buffer[16];
    GkSArray<GkVoxel2D*> cells(16, buffer, 0);
    long status = FindVoxelsInBox(element->m_sBox, cells);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < cells.GetSize(); ++i) {
        GkGrid2DList* node = static_cast<GkGrid2DList*>(m_sListPool.GetNewElement());
        if (!node) {
            GK_REPORT(1001);
            return 1001;
        }
        node->Init(cells[i]->m_pFirst, element);
        cells[i]->m_pFirst = node;
    }
    return 1000;
}

void GkGrid2D::GetObjectsInBox(const GkExtent3d& box, GkTA<GkPolyEdge*>& objects)
{
    objects.ReSet();
    const GkExtent2d query(GkVector2d(box.GetMin().x, box.GetMin().y), GkVector2d(box.GetMax().x, box.GetMax().y));
    if (!m_pCells)
        return;
    // The cells FindVoxelsInBox lists, walked in its order without listing
    // them.
    const GkVector2d size = m_sBox.GetSize(), origin = m_sBox.GetMin();
    int outside = 0;
    const long firstU = my_cell_index(query.GetMin().x - m_dTolerance - origin.x, size.x, m_ulNu, outside);
    const long firstV = my_cell_index(query.GetMin().y - m_dTolerance - origin.y, size.y, m_ulNv, outside);
    const long lastU = my_cell_index(query.GetMax().x + m_dTolerance - origin.x, size.x, m_ulNu, outside);
    const long lastV = my_cell_index(query.GetMax().y + m_dTolerance - origin.y, size.y, m_ulNv, outside);
    // An element met in several cells is reported once: it carries the
    // number of the last query that met it, so that no pass need clear the
    // marks first.
    const long stamp = ++m_lQueries;
    const GkVector2d low = query.GetMin(), high = query.GetMax();
    GkVoxel2D* const* const rows = m_pCells;
    for (long ci = firstU; ci <= lastU; ++ci) {
        // Most cells of a box are empty: a run of cells is read as such.
        const GkVoxel2D* const end = rows[ci] + lastV + 1;
        for (const GkVoxel2D* cell = rows[ci] + firstV; cell < end; ++cell) {
            for (GkGrid2DList* node = cell->m_pFirst; node; node = node->m_pNext) {
                GkGrid2DElement* element = node->m_pElement;
                if (!element || element->m_lVisited == stamp)
                    continue;
                element->m_lVisited = stamp;
                const GkExtent2d& b = element->m_sBox;
                int take;
                if (element->m_lPoint) {
                    const GkVector2d p = b.GetMin();
                    take = p.x >= low.x - 1e-12 && p.x <= high.x + 1e-12 && p.y >= low.y - 1e-12 &&
                           p.y <= high.y + 1e-12;
                } else {
                    take = !(b.GetMin().x > high.x || b.GetMax().x < low.x || b.GetMin().y > high.y ||
                             b.GetMax().y < low.y);
                }
                if (take)
                    objects.Add(static_cast<GkPolyEdge*>(element->m_pData));
            }
        }
    }
}
