#ifndef QXKALYXGENERIC_H
#define QXKALYXGENERIC_H

// Receptacle-side services of the exchange entry points.

#include "GkAttribute.h"
#include "GkVector3d.h"
#include "QxStdString.h"

struct point;

// Coordinate copies between the outside library's points and kernel vectors.
GkVector3d QxConvertPoint(point const& p);
point QxConvertPoint(GkVector3d const& v);
GkVector3d QxConvertVector(point const& p);
point QxConvertVector(GkVector3d const& v);

// A text carried by a kernel object, such as a face's name (9501) or its
// neutral surface type (9517).
class QxKalyxStringAttribute : public GkAttribute {
public:
    QxKalyxStringAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxStringAttribute(QxKalyxStringAttribute const& other);
    virtual ~QxKalyxStringAttribute();

    virtual long GetType() const { return 12951; }
    virtual int IsKindOf(long id) const { return id == 12951 || GkAttribute::IsKindOf(id); }
    virtual unsigned long GetNumCharacterElements() const { return m_Text.size(); }
    virtual char const* GetCharacterElementsAddress() const { return m_Text.size() ? m_Text.c_str() : nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(QxStdString const& text);
    QxStdString const& GetValue() const { return m_Text; }

    QxKalyxStringAttribute& operator=(QxKalyxStringAttribute const&) = delete;

private:
    QxStdString m_Text;
};

// The face-sorting strategy of the simple receptacle. The import options carry
// only a pointer to one, which the caller keeps owning; it is deleted through
// this virtual destructor.
class QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleFaceSorter() {}
    virtual ~QxKalyxSimpleReceptacleFaceSorter() = 0;

    QxKalyxSimpleReceptacleFaceSorter(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
    QxKalyxSimpleReceptacleFaceSorter& operator=(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
};

inline QxKalyxSimpleReceptacleFaceSorter::~QxKalyxSimpleReceptacleFaceSorter() {}

#endif
