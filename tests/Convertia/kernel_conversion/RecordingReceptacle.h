#ifndef RECORDINGRECEPTACLE_H
#define RECORDINGRECEPTACLE_H

// A receptacle whose answers the test sets and which records, in order, the
// hand-overs it receives. It keeps what it is given until it is destroyed.

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxTranslatorGeneric.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qxtest {

class RecordingReceptacle : public QxKalyxReceptacleInterface {
public:
    ~RecordingReceptacle() override
    {
        for (GkBrep* b : breps)
            delete b;
        for (GkSurface* s : surfaces)
            delete s;
        for (GkBSplineCurve* c : curves)
            delete c;
        for (GkAssemblyInstance* i : instances)
            QxKalyxDeleteAssemblyInstance(i);
    }

    bool ShouldMakePoints() const override { return ask("Points", points_); }
    bool ShouldMakeCurves() const override { return ask("Curves", curves_); }
    bool ShouldMakeSurfaces() const override { return ask("Surfaces", surfaces_); }
    bool ShouldMakeBreps() const override { return ask("Breps", breps_); }
    bool ShouldAllSurfacesBeBreps() const override { return ask("AllSurfacesBreps", allSurfacesBreps); }
    bool ShouldAllSolidsBeSolids() const override { return ask("AllSolidsSolids", allSolidsSolids); }
    bool ShouldMakeComponentsOfFailedTrim() const override { return ask("ComponentsOfFailedTrim", componentsOfFailedTrim); }
    bool ShouldPassExtendedCurves() const override { return ask("ExtendedCurves", extendedCurves); }
    bool ShouldOverride3DTolerance(double& tolerance) const override
    {
        if (override3d)
            tolerance = overrideValue;
        return ask("Override", override3d);
    }
    bool ShouldScale3DTolerance(double& scale) const override
    {
        if (scale3d)
            scale = scaleValue;
        return ask("Scale", scale3d);
    }

    long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int t, unsigned int b,
                          unsigned int f) override
    {
        counts = {p, c, s, t, b, f};
        return answer;
    }
    long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& point,
                   QxStdVector<GkAttribute*>& attributes) override
    {
        pointsPassed.push_back(point);
        return QxKalyxReceptacleInterface::PassPoint(id, point, attributes) == 1000 ? answer : 1001;
    }
    long PassCoordinateSystem(QxAbstractIdentifier const& id, GkVector3d const& origin, GkVector3d const& x,
                              GkVector3d const& y, GkVector3d const& z, QxStdVector<GkAttribute*>& attributes) override
    {
        systemsPassed.push_back({origin, x, y, z});
        return QxKalyxReceptacleInterface::PassCoordinateSystem(id, origin, x, y, z, attributes) == 1000 ? answer
                                                                                                          : 1001;
    }
    // Refused, and so left with the caller, when the answer is a refusal;
    // else kept when asked to, or when it stands for more objects than are
    // left of the flattening limit; else opened into their contents by the
    // base, which keeps nothing of an instance it fails to open.
    long PassAssemblyInstance(QxAbstractIdentifier const& id, GkAssemblyInstance* instance) override
    {
        if (answer != 1000) {
            refusedInstances.push_back(instance);
            return answer;
        }
        std::size_t const opened = flattenLimit ? Leaves(instance) : 0;
        if (!keepInstances && opened + flattened <= flattenLimit) {
            flattened += opened;
            return QxKalyxReceptacleInterface::PassAssemblyInstance(id, instance) == 1000 ? 1000 : 1001;
        }
        instances.push_back(instance);
        return 1000;
    }
    long PassCurve(QxAbstractIdentifier const&, QxStdVector<GkBSplineCurve*>& list) override
    {
        for (unsigned int i = 0; i < list.size(); ++i)
            curves.push_back(list[i]);
        return answer;
    }
    long PassSurface(QxAbstractIdentifier const&, GkSurface* surface) override
    {
        surfaces.push_back(surface);
        return answer;
    }
    long PassBrep(QxAbstractIdentifier const&, GkBrep* brep) override
    {
        breps.push_back(brep);
        return answer;
    }
    long PassException(QxAbstractIdentifier const&, QxMessageEntityType kind, long status) override
    {
        exceptions.push_back({static_cast<int>(kind), status});
        return answer;
    }

    // The answers.
    bool points_ = true, curves_ = true, surfaces_ = true, breps_ = true;
    bool allSurfacesBreps = false, allSolidsSolids = true, componentsOfFailedTrim = false, extendedCurves = false;
    bool override3d = false, scale3d = false;
    double overrideValue = 0.0, scaleValue = 1.0;
    long answer = 1000;
    bool keepInstances = false;
    // The objects and nested instances that all flattened instances of an
    // import may open into: nested instances can stand for exponentially many
    // (twenty levels of doubling, a million). 0 flattens whatever comes.
    std::size_t flattenLimit = 0;
    std::size_t flattened = 0;

    // What was asked and received.
    mutable std::vector<std::string> asked;
    std::vector<unsigned int> counts;
    std::vector<GkVector3d> pointsPassed;
    struct System {
        GkVector3d origin, x, y, z;
    };
    std::vector<System> systemsPassed;
    std::vector<GkAssemblyInstance*> instances;
    // Instances refused: the caller's, recorded for their address only.
    std::vector<GkAssemblyInstance const*> refusedInstances;
    std::vector<GkBSplineCurve*> curves;
    std::vector<GkSurface*> surfaces;
    std::vector<GkBrep*> breps;
    struct Exception {
        int kind;
        long status;
    };
    std::vector<Exception> exceptions;

private:
    // The objects and nested instances an instance opens into, counted once
    // per assembly and capped just above the flattening limit.
    std::size_t Leaves(GkAssemblyInstance const* instance)
    {
        GkAssembly const* assembly = instance ? instance->GetAssembly() : nullptr;
        if (!assembly)
            return 0;
        auto known = leaves.find(assembly);
        if (known != leaves.end())
            return known->second;
        leaves[assembly] = flattenLimit + 1; // an assembly met again on its own path: too deep
        GkTA<GkSAGObject*> components(*instance->GetContext());
        std::size_t count = 0;
        if (assembly->GetComponents(components) == 1000)
            for (unsigned long i = 0; i < components.GetSize() && count <= flattenLimit; ++i) {
                GkTopology const* component = static_cast<GkTopology const*>(components[i]);
                // An instance counts itself: opening it walks every nested
                // instance even where no object lies at the bottom.
                count += component && component->GetType() == 16056
                             ? 1 + Leaves(static_cast<GkAssemblyInstance const*>(component))
                             : 1;
            }
        if (count > flattenLimit)
            count = flattenLimit + 1;
        leaves[assembly] = count;
        return count;
    }

    std::map<GkAssembly const*, std::size_t> leaves;

    bool ask(char const* question, bool value) const
    {
        asked.push_back(question);
        return value;
    }
};

// A test name from a corpus case's file name: every character that is not a
// letter or a digit becomes '_'.
template <class Case> std::string FileCaseName(::testing::TestParamInfo<Case> const& info)
{
    std::string name = info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace qxtest

#endif
