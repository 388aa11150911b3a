#ifndef GKASSEMBLY_H
#define GKASSEMBLY_H

// A named group of B-reps and placed occurrences of other assemblies, held in
// its child list. It does not own its components' lifetimes; it keeps the
// instances that place it (its users).
//
// Virtual slots: those of GkSAGObject (9 BuildGraphicsStructure).

#include "GkSAGObject.h"
#include "GkTArray.h"

class GkAssemblyInstance;
class GkBrep;
class GkDisplayParameters;

class GkAssembly : public GkSAGObject {
public:
    GkAssembly();
    // Copies the name into the context's pool; the name is required.
    explicit GkAssembly(char* name);
    virtual ~GkAssembly();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long BuildGraphicsStructure(const GkDisplayParameters& parameters, unsigned long& id);

    char* GetName() const { return m_pName; }
    // Takes the string over; it must come from the assembly's context's pool.
    void SetName(char* name) { m_pName = name; }
    long GetComponents(GkTA<GkSAGObject*>& components) const;
    void GetAssemblyInstances(GkTA<GkAssemblyInstance*>& instances) const;
    void AddInstance(GkAssemblyInstance* instance);
    void RemoveInstance(GkAssemblyInstance* instance);
    long GetBreps(GkTA<GkBrep*>& breps);

protected:
    char* m_pName;                          // owned, in the context's pool
    GkTA<GkAssemblyInstance*> m_sUsers;     // the instances placing this assembly
};

#endif
