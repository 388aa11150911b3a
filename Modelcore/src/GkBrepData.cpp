#include "GkBrepData.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "gkos_error.h"

namespace {

#define GKBREPDATA_NOT_YET()                                                                                     \
    do {                                                                                                         \
        GK_REPORT(1001);                                                                                         \
        return 1001;                                                                                             \
    } while (0)

template <class T> T* my_make_array(GkContext const* context)
{
    return context ? new (*context) T(*context) : new T(0, nullptr, 0);
}

} // namespace

// ---- records: their file forms come with the native files --------------------

long GkTopologyData::WriteToDB(unsigned long, GkDatabaseIO&)
{
    GKBREPDATA_NOT_YET();
}

long GkTopologyData::ReadFromDB(unsigned long, GkDatabaseIO&)
{
    GKBREPDATA_NOT_YET();
}

#define GKBREPDATA_RECORD_IO(Record)                                                                             \
    long Record::WriteToDB(unsigned long, GkDatabaseIO&)                                                         \
    {                                                                                                            \
        GKBREPDATA_NOT_YET();                                                                                    \
    }                                                                                                            \
    long Record::ReadFromDB(GkContext const&, unsigned long, GkTA<GkAttribute*>&, GkDatabaseIO&)                 \
    {                                                                                                            \
        GKBREPDATA_NOT_YET();                                                                                    \
    }

GKBREPDATA_RECORD_IO(GkRegionData)
GKBREPDATA_RECORD_IO(GkShellData)
GKBREPDATA_RECORD_IO(GkFaceuseData)
GKBREPDATA_RECORD_IO(GkFaceData)
GKBREPDATA_RECORD_IO(GkLoopData)
GKBREPDATA_RECORD_IO(GkEUData)
GKBREPDATA_RECORD_IO(GkEdgeData)
GKBREPDATA_RECORD_IO(GkVertexData)

// ---- the image ------------------------------------------------------------------

GkBrepData::GkBrepData(int manifold)
    : m_bManifold(manifold), m_bAllowComposites(0), m_dTolerance(0.0), m_ulStartRegion(0), m_ulRegionCount(0),
      m_Colour(0.0, 0.0, 0.0), m_bGeometryBorrowed(0), m_pAttributeIndices(nullptr)
{
    GkContext const* context = GetContext();
    m_pRegions = my_make_array<GkSArray<GkRegionData>>(context);
    m_pShells = my_make_array<GkSArray<GkShellData>>(context);
    m_pCompositeFaces = my_make_array<GkTA<unsigned long>>(context);
    m_pFaceuses = my_make_array<GkSArray<GkFaceuseData>>(context);
    m_pFaces = my_make_array<GkSArray<GkFaceData>>(context);
    m_pLoops = my_make_array<GkSArray<GkLoopData>>(context);
    m_pCompositeEdges = my_make_array<GkTA<unsigned long>>(context);
    m_pEdgeuses = my_make_array<GkSArray<GkEUData>>(context);
    m_pEdges = my_make_array<GkSArray<GkEdgeData>>(context);
    m_pVertices = my_make_array<GkSArray<GkVertexData>>(context);
    m_pUVCurves = my_make_array<GkTA<GkCurve*>>(context);
    m_p3DCurves = my_make_array<GkTA<GkCurve*>>(context);
    m_pSurfaces = my_make_array<GkTA<GkSurface*>>(context);
}

GkBrepData::~GkBrepData()
{
    if (!m_bGeometryBorrowed) {
        GkTA<GkCurve*>* curves[2] = {m_pUVCurves, m_p3DCurves};
        for (int l = 0; l < 2; ++l)
            for (unsigned long i = 0; curves[l] && i < curves[l]->GetSize(); ++i)
                delete (*curves[l])[i];
        for (unsigned long i = 0; m_pSurfaces && i < m_pSurfaces->GetSize(); ++i)
            delete (*m_pSurfaces)[i];
    }
    for (unsigned long i = 0; i < m_pRegions->GetSize(); ++i)
        delete (*m_pRegions)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pShells->GetSize(); ++i)
        delete (*m_pShells)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pFaceuses->GetSize(); ++i)
        delete (*m_pFaceuses)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pFaces->GetSize(); ++i)
        delete (*m_pFaces)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pLoops->GetSize(); ++i) {
        GkLoopData& loop = (*m_pLoops)[i];
        delete loop.m_pAttributeIndices;
        delete loop.m_pUpperAttributes;
        delete loop.m_pLowerAttributes;
    }
    for (unsigned long i = 0; i < m_pEdgeuses->GetSize(); ++i) {
        GkEUData& use = (*m_pEdgeuses)[i];
        delete use.m_pAttributeIndices;
        delete use.m_pMateAttributes;
    }
    for (unsigned long i = 0; i < m_pEdges->GetSize(); ++i)
        delete (*m_pEdges)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pVertices->GetSize(); ++i)
        delete (*m_pVertices)[i].m_pAttributeIndices;
    delete m_pAttributeIndices;
    delete m_pRegions;
    delete m_pShells;
    delete m_pCompositeFaces;
    delete m_pFaceuses;
    delete m_pFaces;
    delete m_pLoops;
    delete m_pCompositeEdges;
    delete m_pEdgeuses;
    delete m_pEdges;
    delete m_pVertices;
    delete m_pUVCurves;
    delete m_p3DCurves;
    delete m_pSurfaces;
}

long GkBrepData::FromBrep(GkBrep const&, GkTA<GkAttribute*>&)
{
    GKBREPDATA_NOT_YET();
}

long GkBrepData::WriteToDB(GkContext const&, unsigned long, GkTA<GkAttribute*>&, GkMapPtrToPtr&, GkDatabaseIO&) const
{
    GKBREPDATA_NOT_YET();
}

long GkBrepData::ReadFromDB(GkContext const&, unsigned long, GkTA<GkAttribute*>&, GkBrepData*& image, GkDatabaseIO&)
{
    image = nullptr;
    GKBREPDATA_NOT_YET();
}

long GkBrepData::WriteToFile(char const*, GkFileType, int) const
{
    GKBREPDATA_NOT_YET();
}

long GkBrepData::ReadFromFile(GkContext const&, char const*, GkBrepData*& image, GkFileType)
{
    image = nullptr;
    GKBREPDATA_NOT_YET();
}

long GkBrepData::WriteAttributeToDB(GkAttribute const*, GkDatabaseIO&)
{
    GKBREPDATA_NOT_YET();
}

long GkBrepData::ReadAttributeFromDB(GkContext const&, GkAttribute*& attribute, GkDatabaseIO&)
{
    attribute = nullptr;
    GKBREPDATA_NOT_YET();
}
