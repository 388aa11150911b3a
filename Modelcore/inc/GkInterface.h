#ifndef GKINTERFACE_H
#define GKINTERFACE_H

// The high-level modelling interface: the fillet option records.

#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAttribute;
class GkSelectionGroup;

// One edge a fillet set rounds, named by its index in the B-rep's edge list.
class CFilletTarget {
public:
    CFilletTarget();
    // Copies every field but the tag attribute: the copy has none.
    CFilletTarget(const CFilletTarget& other);
    // Copies every field but the tag attribute, which keeps its value; also
    // into a slot whose bytes are all zero, whose tag attribute stays null.
    CFilletTarget& operator=(const CFilletTarget& other);

    GkAttribute* TagAttribute; // follows the edge while the B-rep changes; not owned
    int32_t ObjectType;        // 1 = edge
    uint32_t EdgeIndex;        // index in the B-rep's edge list
    uint32_t VertexIndex;      // recorded only
    GkVector3d SelectionPoint; // a point picked on or near the edge
    double StartLaw;           // this edge's share of the radius law's range
    double EndLaw;
};

// One fillet request of the host, created with the ordinary heap new.
class CFilletSet {
public:
    CFilletSet();
    ~CFilletSet();

    int32_t Modified;
    int32_t Active;
    int32_t EvaluateFilletsNow;
    int32_t CrossSectionType;
    double BlendScale;
    int32_t SolverType;
    int32_t LawBlendingType;
    GkTA<double> Radii;
    GkTA<double> Parameters;
    GkSArray<CFilletTarget> Targets;
    GkSelectionGroup* SelectionGroup; // owned by the set
};

#endif
