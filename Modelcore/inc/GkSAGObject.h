#ifndef GKSAGOBJECT_H
#define GKSAGOBJECT_H

// A stand-alone geometry object: a top-level object that a host can display
// and that a part file can hold on its own (B-reps, assemblies, assembly
// instances, polygon B-reps). It keeps one graphics structure that the host
// built for it, keyed by the display parameters it was built with, and its
// place in the arrays of a part file's assembly image.

#include "GkOwningTopology.h"

#include <cstddef>
#include <cstdint>

class GkContext;

// The kind of graphics a host is asked for; the kernel only carries it
// through the graphics cache and compares it.
enum GkGraphicsModeType : int32_t { GK_GRAPHICS_MODE_DEFAULT = 0 };

// "No graphics structure" and "in no array".
enum : uint32_t { GK_SAG_NONE = 99999999u };

// The display settings that key a cached graphics structure. Plain record.
class GkDisplayParameters {
public:
    // Only the mode is set; the other fields are whatever the storage held.
    GkDisplayParameters() : m_eGraphicsMode(GK_GRAPHICS_MODE_DEFAULT) {}
    GkDisplayParameters(GkGraphicsModeType mode, int option, double chordHeightTolerance,
                        double angleToleranceDegrees);

    // Equal modes, options and hatch counts; the doubles each within
    // 1e-12 x (1 + |this record's value|).
    int operator==(GkDisplayParameters const& other) const;

    GkGraphicsModeType m_eGraphicsMode;
    int32_t m_iOption;
    double m_dChordHeightTol;
    double m_dAngleTolDeg;
    uint32_t m_ulUHatchCount;
    uint32_t m_ulVHatchCount;
    double m_dFurther1;
    double m_dFurther2;
};

class GkSAGObject : public GkOwningTopology {
public:
    GkSAGObject();
    virtual ~GkSAGObject();

    // Stand-alone objects are made in a context; the element forms of the
    // topology base stay available for objects owned by another element.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, GkObject* owner);
    static void* operator new(size_t size, GkContext const& context);
    static void operator delete(void* block);
    static void operator delete(void* block, GkObject* owner);
    static void operator delete(void* block, GkContext const& context);

    virtual void Notify(GkNotifyOperation operation, void* first, void* second); // 2
    virtual long GetType() const;                                                // 3
    virtual int IsKindOf(long id) const;                                         // 4
    virtual void Dump() const;                                                   // 5
    // 6 AssertValid, 7 GetShell, 8 GetBrep: inherited.
    virtual long BuildGraphicsStructure(GkDisplayParameters const& parameters, unsigned long& id); // 9

    long RetrieveGraphicsStructure(GkDisplayParameters const& parameters, unsigned long& id) const;
    long SaveGraphicsStructure(GkDisplayParameters const& parameters, unsigned long id);

    void SetArrayIndex(unsigned long index) { m_ulArrayIndex = (uint32_t)index; }
    unsigned long GetArrayIndex() const { return m_ulArrayIndex; }
    void SetWhichArray(unsigned long which) { m_ulWhichArray = (uint32_t)which; }
    unsigned long GetWhichArray() const { return m_ulWhichArray; }

    unsigned long GetGraphicsStructureId() const { return m_ulGraphicsId; }
    void ResetGraphicsStructure() { m_ulGraphicsId = GK_SAG_NONE; }

protected:
    uint32_t m_ulGraphicsId;
    GkDisplayParameters m_sDisplayParameters;
    uint32_t m_ulArrayIndex;
    uint32_t m_ulWhichArray;
};

#endif
