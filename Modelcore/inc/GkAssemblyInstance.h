#ifndef GKASSEMBLYINSTANCE_H
#define GKASSEMBLYINSTANCE_H

// One placed occurrence of an assembly: a name, a placement, a scale vector,
// a mirrored flag and the (not owned) assembly it places.
//
// Virtual slots: those of GkSAGObject (9 BuildGraphicsStructure).

#include "GkAxis2Placement.h"
#include "GkSAGObject.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAssembly;
class GkDisplayParameters;

class GkAssemblyInstance : public GkSAGObject {
public:
    GkAssemblyInstance();
    GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement, const GkVector3d& scale,
                       int mirrored);
    GkAssemblyInstance(char* name, GkAssembly* assembly, const GkAxis2Placement& placement, double scale);
    virtual ~GkAssemblyInstance();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long BuildGraphicsStructure(const GkDisplayParameters& parameters, unsigned long& id);

    char* GetName() const { return m_pName; }
    void SetName(char* name) { m_pName = name; }
    const GkAxis2Placement& GetPlacement() const { return m_sPlacement; }
    void SetPlacement(const GkAxis2Placement& placement) { m_sPlacement = placement; }
    const GkVector3d& GetScale() const { return m_sScale; }
    void SetScale(const GkVector3d& scale) { m_sScale = scale; }
    int GetMirrored() const { return m_bMirrored; }
    void SetMirrored(int mirrored) { m_bMirrored = mirrored; }
    GkAssembly* GetAssembly();
    const GkAssembly* GetAssembly() const;
    // Stores the pointer only; the assembly's users are not told.
    void SetAssembly(GkAssembly* assembly) { m_pAssembly = assembly; }
    GkAssembly* GetParentAssembly();
    void CombineTrimmedSurfaces();

protected:
    char* m_pName;                 // owned, in the context's pool
    GkAxis2Placement m_sPlacement;
    GkVector3d m_sScale;
    int32_t m_bMirrored;
    GkAssembly* m_pAssembly;       // not owned
};

#endif
