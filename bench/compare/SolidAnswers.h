#ifndef SOLIDANSWERS_H
#define SOLIDANSWERS_H

// The answers the modelling comparisons check on both sides before they time
// anything: status, validity (ours: sound pointers and no open edge; the
// peer's: its analyzer), face count and precise volume and area.

#include "GkBrep.h"
#include "GkContext.h"
#include "support/GkSolidMeasure.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>

namespace solid_answers {

struct Answer {
    long status = 0;
    long stage = 0; // how far a rounding run got, where one was asked
    unsigned long faces = 0;
    double volume = 0.0, area = 0.0;
    bool valid = false;
};

inline Answer Ours(GkBrep* brep, long status, double accuracy)
{
    Answer answer;
    answer.status = status;
    if (status != 1000 || !brep)
        return answer;
    gktest::SolidMeasure const m = gktest::MeasureSolid(brep, accuracy);
    answer.faces = m.faces;
    answer.volume = m.volume;
    answer.area = m.area;
    answer.valid = brep->ValidatePointers() == 1000 && m.lamina == 0 && m.status == 1000;
    return answer;
}

inline void MeasurePeer(const TopoDS_Shape& shape, double accuracy, Answer& answer)
{
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
        ++answer.faces;
    answer.valid = BRepCheck_Analyzer(shape).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, accuracy);
    answer.volume = std::fabs(props.Mass());
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape, surface, accuracy);
    answer.area = surface.Mass();
}

inline bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fmax(std::fabs(a), std::fabs(b)); }

// The mean time of one side's burst of runs of a row, for the paired rounds.
template <class Run> double Burst(int count, Run run)
{
    double total = 0;
    for (int k = 0; k < count; ++k) {
        double ns = 0;
        Answer const a = run(ns);
        (void)a;
        total += ns;
    }
    return total / count;
}

} // namespace solid_answers

#endif
