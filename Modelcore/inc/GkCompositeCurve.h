#ifndef GKCOMPOSITECURVE_H
#define GKCOMPOSITECURVE_H

// An ordered chain of curve segments, each used forwards or backwards, with a
// closed flag: the kernel's form of a boundary or profile made of several
// curves. It is a container, not a parameterised curve: it has no interval
// and no evaluator of its own; MakeCompositeNurb joins the segments.

#include "GkAttribute.h"
#include "GkCurve.h"
#include "GkExtent2d.h"

class GkBSplineCurve;

// Type ids of the family.
enum {
    GK_TYPE_COMPOSITE_CURVE = 14032,
    GK_TYPE_COMPOSITE_CURVE_REGION = 14038,
    GK_TYPE_OFFSET_MAP_ATTRIBUTE = 14200
};

// The corner between two offset segments.
enum GkOffsetCornerType {
    GK_OFFSET_CORNER_EXTEND = 0, // the two offsets are extended until they meet
    GK_OFFSET_CORNER_ROUND = 1   // a circular arc about the profile's corner point
};

// The side of a composite's offset: 0 positive side, 1 negative side, any other both.
enum GkOffsetDirectionType {
    GK_OFFSET_DIRECTION_POSITIVE = 0,
    GK_OFFSET_DIRECTION_NEGATIVE = 1,
    GK_OFFSET_DIRECTION_BOTH = 2
};

// One segment of a composite, copied by value.
class GkCompositeCurveSegment {
public:
    GkCompositeCurveSegment(GkCurve* curve, int sameSense, double startBreak, double endBreak)
        : m_lTransitionCode(2), m_bSameSense(sameSense), m_pCurve(curve), m_dStartBreak(startBreak),
          m_dEndBreak(endBreak)
    {
    }

    int m_lTransitionCode; // always 2
    int m_bSameSense;      // 1 used in its own direction, 0 reversed
    GkCurve* m_pCurve;     // owned by the composite
    double m_dStartBreak;  // kept for the creator
    double m_dEndBreak;    // kept for the creator
};

class GkCompositeCurve : public GkCurve {
public:
    GkCompositeCurve(unsigned long dimension, const GkTA<GkCurve*>& curves, int closed, const GkTA<int>* sameSenses,
                     const GkTA<double>* breaks);
    virtual ~GkCompositeCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 14032; }
    virtual int IsKindOf(long id) const { return id == 14032 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual void Draw() const;
    // The interval form of GkCurve stays visible beside the composite's own.
    using GkCurve::IsClosed;

    // The composite's own virtual operation (slot 72).
    virtual int IsClosed() const { return m_bClosed; }

    unsigned long GetNumSegments() const { return m_lNumSegments; }
    GkCompositeCurveSegment* GetCurveSegment(unsigned long index) const;
    long GetCanonical(unsigned long& dimension, GkTA<GkCurve*>& curves, int& closed, GkTA<int>* sameSenses) const;
    long AddCurve(GkCurve* curve, int sameSense, int atFront, int setClosed);
    long MakeCompositeNurb(const GkContext& context, GkBSplineCurve*& result) const;

    // Chaining loose curves into composites.
    static long BuildCompositesFromCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& curves, int flag,
                                          double tolerance, double joinTolerance, double limit2, double limit3,
                                          double limit4, double limit5, GkTA<GkCompositeCurve*>& composites);

    // Whether a closed loop runs counter-clockwise (1) or clockwise (2) about the normal.
    static long ComputeProjectedLoopOrientation(const GkTA<GkCurve*>& curves, const GkTA<int>& sameSenses,
                                                const GkVector3d& normal, GkOrTy& orientation, GkExtent2d* box);

    // Planar offsets.
    static long CreateOffsetsOfManyCurves(const GkContext& context, const GkTA<GkCompositeCurve*>& composites,
                                          const GkTA<unsigned long>& sideCodes, double tolerance,
                                          const GkVector3d& normal, GkOffsetCornerType cornerType, int trim,
                                          double distance, GkTA<GkBSplineCurve*>& results);
    long CreateTrimmedOffsets(const GkContext& context, double tolerance, const GkVector3d& normal,
                              GkOffsetCornerType cornerType, GkOffsetDirectionType direction, int trim,
                              double distance, GkTA<GkBSplineCurve*>& results) const;
    static long CreateOffsetsOfCurve(const GkContext& context, const GkBSplineCurve* curve, unsigned long sideCode,
                                     double tolerance, const GkVector3d& normal, int trim, double distance,
                                     GkTA<GkBSplineCurve*>& results);
    static long IntersectAndTrimOffsets(const GkContext& context, const GkTA<GkBSplineCurve*>& offsets,
                                        double distance, double tolerance,
                                        const GkTA<GkBSplineCurve*>& profileCurves,
                                        GkTA<GkBSplineCurve*>& results);

private:
    GkCompositeCurve(const GkCompositeCurve&) = delete;
    GkCompositeCurve& operator=(const GkCompositeCurve&) = delete;

    unsigned long m_lNumSegments;
    GkCompositeCurveSegment* m_pSegments;
    int m_bClosed;
};

// A group of composites with values supplied by its creator. It does not own
// the composites.
class GkCompositeCurveRegion : public GkAObject {
public:
    GkCompositeCurveRegion(const GkTA<unsigned long>& values, const GkTA<GkCompositeCurve*>& composites);
    virtual ~GkCompositeCurveRegion();

    virtual long GetType() const { return 14038; }
    virtual int IsKindOf(long id) const { return id == 14038 || GkAObject::IsKindOf(id); }
    virtual void Dump() const;
    virtual void Draw() const;

    const GkTA<unsigned long>& GetValues() const { return m_aValues; }
    const GkTA<GkCompositeCurve*>& GetComposites() const { return m_aComposites; }

private:
    GkCompositeCurveRegion(const GkCompositeCurveRegion&) = delete;
    GkCompositeCurveRegion& operator=(const GkCompositeCurveRegion&) = delete;

    GkTA<unsigned long> m_aValues;
    GkTA<GkCompositeCurve*> m_aComposites;
};

// Tells which composite segment or corner an offset curve was made from.
class GkOffsetMapAttribute : public GkAttribute {
public:
    GkOffsetMapAttribute(unsigned long attributeId, int kind, int side, unsigned long composite,
                         unsigned long segmentA, unsigned long segmentB);
    GkOffsetMapAttribute(const GkOffsetMapAttribute& other);
    virtual ~GkOffsetMapAttribute();

    virtual long GetType() const { return 14200; }
    virtual int IsKindOf(long id) const { return id == 14200 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(const GkContext& context) const;

    int m_lKind;                 // 0 the offset of one segment, 1 a piece of a corner
    int m_lSide;                 // kind 0: 0 positive side, 1 negative side
    unsigned long m_lComposite;  // index of the composite in the input array
    unsigned long m_lSegmentA;
    unsigned long m_lSegmentB;
};

// A work record of the chaining: one per input curve.
struct GkCurveItem {
    GkBSplineCurve* m_pCurve; // not owned
    int m_bSameSense;
    GkVector3d m_vStart;
    GkVector3d m_vEnd;
    GkCurveItem* m_pNext;
    double m_dGap;
    int m_bUsed;
};

#endif
