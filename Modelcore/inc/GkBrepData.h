#ifndef GKBREPDATA_H
#define GKBREPDATA_H

// The indexed image of one B-rep: one plain record per element, connected by
// positions instead of pointers, with the curves and surfaces in three lists.
// The exchange library fills images record by record, the native files write
// and read them, and GkBrep::MakeTopologyFromData turns any image into
// topology. Also the incremental constructor that hosts use to build a B-rep
// element by element.

#include "GkAttribute.h"
#include "GkDatabaseIO.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector3d.h"

#include <cstddef>
#include <cstdint>

class GkAssembly;
class GkAssemblyInstance;
class GkBrep;
class GkContext;
class GkMeshContainer;
class GkSAGObject;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkLoop;
class GkMapPtrToPtr;
class GkRegion;
class GkShell;
class GkSurface;
class GkVertex;
class GkVertexuse;

// The position that stands for "no element" (an edgeuse without a UV curve).
enum : unsigned long { GK_BREPDATA_NONE = 9999999ul };

// The part's length unit, stored in the part file as a long and not
// interpreted by it; any stored value reads back as it was.
enum GkUnits : int32_t {
    GK_UNITS_NONE = 0,
    GK_UNITS_MILLIMETRE = 1,
    GK_UNITS_CENTIMETRE = 2,
    GK_UNITS_METRE = 3,
    GK_UNITS_INCH = 4,
    GK_UNITS_FOOT = 5
};

// Head of every record: attribute index list, flag word, two user indices.
class GkTopologyData : public GkAttributeData {
public:
    GkTopologyData() : m_ulFlags(0), m_ulUserIndex1(0), m_ulUserIndex2(0) {}

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(unsigned long version, GkDatabaseIO& stream);

    unsigned long m_ulFlags;
    unsigned long m_ulUserIndex1;
    unsigned long m_ulUserIndex2;
};

class GkRegionData : public GkTopologyData {
public:
    GkRegionData() : m_ulFirstShell(0), m_ulShellCount(0), m_bVoid(0), m_pRegion(nullptr) {}

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    unsigned long m_ulFirstShell;
    unsigned long m_ulShellCount;
    int m_bVoid;
    GkRegion* m_pRegion; // working
};

class GkShellData : public GkTopologyData {
public:
    GkShellData()
        : m_ulKind(0), m_bFaceuseShell(0), m_ulVertex(0), m_ulWireEdge(0), m_ulFirstFaceuse(0),
          m_ulFaceuseCount(0), m_pShell(nullptr), m_pPartnerShell(nullptr)
    {
    }

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    unsigned long m_ulKind; // 0 faceuses, 1 wire edge, 2 vertex
    int m_bFaceuseShell;
    unsigned long m_ulVertex;
    unsigned long m_ulWireEdge;
    unsigned long m_ulFirstFaceuse;
    unsigned long m_ulFaceuseCount;
    GkShell* m_pShell;        // working
    GkShell* m_pPartnerShell; // working, manifold images
};

class GkFaceuseData : public GkTopologyData {
public:
    GkFaceuseData() : m_ulFace(0), m_bOrientation(0) {}

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    unsigned long m_ulFace;
    int m_bOrientation; // 1: the face's orientation-1 faceuse
};

class GkFaceData : public GkTopologyData {
public:
    GkFaceData()
        : m_dTolerance(0.0), m_ulSurface(0), m_ulFirstLoop(0), m_ulLoopCount(0), m_bNaturallyTrimmed(0),
          m_pFace(nullptr)
    {
    }

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    double m_dTolerance;
    unsigned long m_ulSurface;
    unsigned long m_ulFirstLoop; // the first loop is the outer one
    unsigned long m_ulLoopCount;
    GkExtent2d m_UVDomain;
    int m_bNaturallyTrimmed;
    GkFace* m_pFace; // working
};

class GkLoopData : public GkTopologyData {
public:
    GkLoopData()
        : m_ulKind(0), m_ulVertex(0), m_ulFirstEdgeuse(0), m_ulEdgeuseCount(0), m_pUpperAttributes(nullptr),
          m_pLowerAttributes(nullptr), m_pLoop(nullptr)
    {
    }

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    unsigned long m_ulKind; // 0 edge loop, 1 vertex loop
    unsigned long m_ulVertex;
    unsigned long m_ulFirstEdgeuse;
    unsigned long m_ulEdgeuseCount;
    GkTA<unsigned long>* m_pUpperAttributes; // the loopuse on the orientation-1 faceuse
    GkTA<unsigned long>* m_pLowerAttributes;
    GkLoop* m_pLoop; // working
};

// One edgeuse and its mate; the head belongs to the edgeuse.
class GkEUData : public GkTopologyData {
public:
    GkEUData()
        : m_ulKind(0), m_ulEdge(0), m_ulVertex(0), m_ulShell(0), m_ulLoop(0), m_bOrientation(0),
          m_ulUVCurve(GK_BREPDATA_NONE), m_lNext(0), m_lMateNext(0), m_pMateAttributes(nullptr), m_ulMateFlags(0),
          m_ulMateUserIndex1(0), m_ulMateUserIndex2(0), m_pEdgeuse(nullptr), m_pMate(nullptr)
    {
        m_pVertexuses[0] = nullptr;
        m_pVertexuses[1] = nullptr;
    }

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    unsigned long m_ulKind; // 0 loop, 1 vertex loop, 2 wire, 3 skipped vertex entry
    unsigned long m_ulEdge;
    unsigned long m_ulVertex;
    unsigned long m_ulShell;
    unsigned long m_ulLoop;
    int m_bOrientation;      // 1: the edgeuse has orientation 1
    unsigned long m_ulUVCurve; // above 999998: none
    long m_lNext;            // k >= 0 edgeuse of record k, -(k + 1) its mate
    long m_lMateNext;
    GkTA<unsigned long>* m_pMateAttributes;
    unsigned long m_ulMateFlags;
    unsigned long m_ulMateUserIndex1;
    unsigned long m_ulMateUserIndex2;
    GkEdgeuse* m_pEdgeuse;          // working
    GkEdgeuse* m_pMate;             // working
    GkVertexuse* m_pVertexuses[2];  // working
};

class GkEdgeData : public GkTopologyData {
public:
    GkEdgeData()
        : m_dTolerance(0.0), m_ul3DCurve(0), m_ulStartVertex(0), m_ulEndVertex(0), m_lPrimaryEdgeuse(0),
          m_pEdge(nullptr)
    {
    }

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    double m_dTolerance;
    GkExtent1d m_Interval;
    unsigned long m_ul3DCurve;
    unsigned long m_ulStartVertex; // at the interval's minimum
    unsigned long m_ulEndVertex;
    long m_lPrimaryEdgeuse;
    GkEdge* m_pEdge; // working
};

class GkVertexData : public GkTopologyData {
public:
    GkVertexData() : m_dTolerance(0.0), m_pVertex(nullptr) {}

    long WriteToDB(unsigned long version, GkDatabaseIO& stream);
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);

    double m_dTolerance;
    GkVector3d m_Point;
    GkVertex* m_pVertex; // working
};

class GkBrepData : public GkObject {
public:
    // An empty image; made in a context (operator new(size, context)).
    explicit GkBrepData(int manifold);
    virtual ~GkBrepData();

    long FromBrep(GkBrep const& brep, GkTA<GkAttribute*>& attributeTable);
    long WriteToDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                   GkMapPtrToPtr& attributeMap, GkDatabaseIO& stream) const;
    static long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                           GkBrepData*& image, GkDatabaseIO& stream);
    long WriteToFile(char const* fileName, GkFileType type, int overwrite) const;
    static long ReadFromFile(GkContext const& context, char const* fileName, GkBrepData*& image, GkFileType type);

    static long WriteAttributeToDB(GkAttribute const* attribute, GkDatabaseIO& stream);
    static long ReadAttributeFromDB(GkContext const& context, GkAttribute*& attribute, GkDatabaseIO& stream);

    // One curve or surface record: the type code, the kind's fields and, from
    // version 31, the attribute index list. Readers refuse a damaged record
    // with 1007 and hand out nothing then.
    static long WriteCurveToDB(GkContext const& context, GkCurve* curve, unsigned long version,
                               GkTA<GkAttribute*>& attributeTable, GkMapPtrToPtr& attributeMap, GkDatabaseIO& stream);
    static long ReadCurveFromDB(GkContext const& context, unsigned long dimension, unsigned long version,
                                GkTA<GkAttribute*>& attributeTable, GkCurve*& curve, GkDatabaseIO& stream);
    static long WriteSurfaceToDB(GkContext const& context, GkSurface* surface, unsigned long version,
                                 GkTA<GkAttribute*>& attributeTable, GkMapPtrToPtr& attributeMap,
                                 GkDatabaseIO& stream);
    static long ReadSurfaceFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                                  GkSurface*& surface, GkDatabaseIO& stream);

    // The native part file: free curves and surfaces, the node list
    // (configuration number, then unit), the assembly structure, the B-reps and
    // the file's attribute table. With a non-zero configuration number every
    // B-rep goes to a part file of its own named "%s\brep_%d.%s" (the part
    // file's name without its extension, the B-rep's number, "GkBrep"), the
    // backslash taken literally on every platform. A read that fails leaves
    // the caller's arrays as they were and keeps nothing it made.
    static long WritePartToDB(GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces,
                              GkTA<long> const& booleanTree, GkTA<GkAssemblyInstance*> const& instances,
                              GkTA<GkBrep*> const& breps, GkUnits units, GkDatabaseIO& stream,
                              unsigned long configurationNumber, unsigned long version, char const* fileName);
    static long WritePartToFile(char const* fileName, GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces,
                                GkTA<long> const& booleanTree, GkTA<GkAssemblyInstance*> const& instances,
                                GkTA<GkBrep*> const& breps, GkUnits units, GkFileType type,
                                unsigned long configurationNumber, unsigned long version);
    static long ReadPartFromDB(GkContext const& context, GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces,
                               GkTA<long>& nodes, GkTA<GkAssemblyInstance*>& instances, GkTA<GkBrep*>& breps,
                               GkUnits& units, GkDatabaseIO& stream, char const* fileName,
                               GkTA<GkMeshContainer*>* meshes1, GkTA<GkMeshContainer*>* meshes2,
                               GkTA<GkMeshContainer*>* meshes3);
    static long ReadPartFromFile(GkContext const& context, char const* fileName, GkTA<GkCurve*>& curves,
                                 GkTA<GkSurface*>& surfaces, GkTA<long>& nodes, GkTA<GkAssemblyInstance*>& instances,
                                 GkTA<GkBrep*>& breps, GkUnits& units, GkFileType type,
                                 GkTA<GkMeshContainer*>* meshes1, GkTA<GkMeshContainer*>* meshes2,
                                 GkTA<GkMeshContainer*>* meshes3);
    // The file name without its extension; 1001 without a point after the
    // first character or when the stem does not fit size - 1 characters.
    static long GetBrepDirName(char* directory, int size, char const* fileName);

    int m_bManifold;
    int m_bAllowComposites;
    double m_dTolerance;
    unsigned long m_ulStartRegion;
    unsigned long m_ulRegionCount;
    GkVector3d m_Colour;
    int m_bGeometryBorrowed;
    GkSArray<GkRegionData>* m_pRegions;
    GkSArray<GkShellData>* m_pShells;
    GkTA<unsigned long>* m_pCompositeFaces; // n, then per composite m and m face positions
    GkSArray<GkFaceuseData>* m_pFaceuses;
    GkSArray<GkFaceData>* m_pFaces;
    GkSArray<GkLoopData>* m_pLoops;
    GkTA<unsigned long>* m_pCompositeEdges; // n, then per composite m and m edge positions
    GkSArray<GkEUData>* m_pEdgeuses;
    GkSArray<GkEdgeData>* m_pEdges;
    GkSArray<GkVertexData>* m_pVertices;
    GkTA<GkCurve*>* m_pUVCurves;
    GkTA<GkCurve*>* m_p3DCurves;
    GkTA<GkSurface*>* m_pSurfaces;
    GkTA<unsigned long>* m_pAttributeIndices;
};

// The assembly structure of a part, numbered so that instances, assemblies and
// B-reps refer to each other by (array index, which array: 0 instances,
// 1 assemblies, 2 B-reps). Holds pointers only.
class GkAssemblyData : public GkObject {
public:
    GkAssemblyData();
    virtual ~GkAssemblyData();

    void SetConfigurationNumber(unsigned long number) { m_ulConfigurationNumber = number; }
    void SetNumTopLevelInstances(unsigned long count) { m_ulTopLevelInstances = count; }
    unsigned long GetTopLevelInstances(GkTA<GkAssemblyInstance*>& instances) const;
    void AddInstance(GkAssemblyInstance* instance);
    void AddAssembly(GkAssembly* assembly);
    // Walk the structure below; an assembly met again inside itself (a cycle)
    // fails with 1001.
    long CollectInstance(GkAssemblyInstance* instance);
    long CollectAssembly(GkAssembly* assembly);
    GkSAGObject* GetSAGObject(unsigned long whichArray, unsigned long index);

    long WriteToDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                   GkMapPtrToPtr& attributeMap, GkDatabaseIO& stream) const;
    long ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                    GkDatabaseIO& stream);
    long WriteInstanceToDB(GkContext const& context, unsigned long index, unsigned long version,
                           GkTA<GkAttribute*>& attributeTable, GkMapPtrToPtr& attributeMap,
                           GkDatabaseIO& stream) const;
    long WriteAssemblyToDB(GkContext const& context, unsigned long index, unsigned long version,
                           GkTA<GkAttribute*>& attributeTable, GkMapPtrToPtr& attributeMap,
                           GkDatabaseIO& stream) const;
    long ReadInstanceFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                            GkDatabaseIO& stream, GkAssemblyInstance& instance);
    long ReadAssemblyFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& attributeTable,
                            GkDatabaseIO& stream, GkAssembly& assembly);

    unsigned long m_ulConfigurationNumber;
    unsigned long m_ulTopLevelInstances;
    GkTA<GkAssemblyInstance*>* m_pInstances;
    GkTA<GkAssembly*>* m_pAssemblies;
    GkTA<GkBrep*>* m_pBreps;

private:
    long my_Collect(GkAssembly* assembly, GkTA<GkAssembly*>& path);
};

// One end of an edge for GkBrepConstructor::SetLimits.
class GkVertexNode {
public:
    GkVertexNode() : m_lKind(0), m_dParameter(0.0), m_Point(0.0, 0.0, 0.0) {}

    long m_lKind; // 1: the parameter is given; otherwise the point
    double m_dParameter;
    GkVector3d m_Point;
};

// Builds a B-rep element by element in nested Start and End calls.
class GkBrepConstructor {
public:
    GkBrepConstructor();

    GkBrep* StartBrep(GkContext const& context, double tolerance);
    GkRegion* StartRegion(int unused, GkRegion* opposite);
    long StartShell(GkShell*& first, GkShell*& second);
    GkFace* StartFace(GkOrTy orientation);
    long SetFaceSurface(GkSurface* surface, GkExtent2d const& uvDomain);
    GkLoop* StartLoop();
    GkEdge* StartEdge(GkOrTy orientation, GkEdge* existing, GkVertex* start, GkVertex* end);
    long SetEdgeCurve(GkCurve* curve, int isUVCurve);
    long SetLimits(GkVertexNode const& start, GkVertexNode const& end);
    long EndEdge();
    long EndLoop();
    GkLoop* StartAndEndSingleVertexLoop(GkVector3d const& point);
    long EndFace();
    long EndShell(int sew);
    long EndRegion();
    long EndBrep();

    GkBrep* m_pBrep;
    GkRegion* m_pRegion;
    GkRegion* m_pOppositeRegion;
    GkShell* m_pFirstShell;
    GkShell* m_pSecondShell;
    GkFace* m_pFace;
    GkLoop* m_pLoop;
    GkEdge* m_pEdge;
    GkEdgeuse* m_pEdgeuse;
};

#endif
