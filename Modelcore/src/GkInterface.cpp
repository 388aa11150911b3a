#include "GkInterface.h"

CFilletTarget::CFilletTarget()
    : TagAttribute(nullptr), ObjectType(0), EdgeIndex(0), VertexIndex(0), SelectionPoint(0.0, 0.0, 0.0),
      StartLaw(0.0), EndLaw(1.0)
{
}

CFilletTarget::CFilletTarget(const CFilletTarget& other)
    : TagAttribute(nullptr), ObjectType(other.ObjectType), EdgeIndex(other.EdgeIndex),
      VertexIndex(other.VertexIndex), SelectionPoint(other.SelectionPoint), StartLaw(other.StartLaw),
      EndLaw(other.EndLaw)
{
}

CFilletTarget& CFilletTarget::operator=(const CFilletTarget& other)
{
    ObjectType = other.ObjectType;
    EdgeIndex = other.EdgeIndex;
    VertexIndex = other.VertexIndex;
    SelectionPoint = other.SelectionPoint;
    StartLaw = other.StartLaw;
    EndLaw = other.EndLaw;
    return *this;
}

CFilletSet::CFilletSet()
    : Modified(0), Active(1), EvaluateFilletsNow(0), CrossSectionType(0), BlendScale(1.5), SolverType(0),
      LawBlendingType(0), Radii(0, nullptr, 0), Parameters(0, nullptr, 0), Targets(0, nullptr, 0),
      SelectionGroup(nullptr)
{
}

// The radii, parameters and targets go with their arrays. The selection group
// is deleted with the set once selection groups exist; until then no set
// can hold one.
CFilletSet::~CFilletSet() {}
