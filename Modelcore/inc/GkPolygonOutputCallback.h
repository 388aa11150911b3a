#ifndef GKPOLYGONOUTPUTCALLBACK_H
#define GKPOLYGONOUTPUTCALLBACK_H

// The sink of tessellated polygons: faces and B-reps hand their polygons to
// it one at a time. The base sink only counts what it is given; display and
// export sinks derive from it.

class GkSurface;
class GkVector2d;
class GkVector3d;

class GkPolygonOutputCallback {
public:
    // Output type 1, normals on, nothing counted.
    GkPolygonOutputCallback();
    virtual ~GkPolygonOutputCallback();

    // One polygon of count corners; uvPoints and surface may be null, and the
    // surface is valid only during the call. Kinds 3 and 4 (strips and fans)
    // count count - 2 polygons, every other kind one. Returns a status.
    virtual long OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                               GkVector2d* uvPoints, GkSurface* surface);

    unsigned long GetOutputType() const { return m_lOutputType; }
    void SetOutputType(unsigned long type) { m_lOutputType = type; }
    int GetOutputNormals() const { return m_bOutputNormals; }
    void SetOutputNormals(int on) { m_bOutputNormals = on; }
    unsigned long GetNumPolygons() const { return m_lNumPolygons; }
    unsigned long GetNumCorners() const { return m_lNumCorners; }
    void ResetCounts()
    {
        m_lNumPolygons = 0;
        m_lNumCorners = 0;
    }

protected:
    unsigned long m_lOutputType;
    int m_bOutputNormals;
    unsigned long m_lNumPolygons;
    unsigned long m_lNumCorners;
};

#endif
