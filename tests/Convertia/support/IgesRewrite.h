/*
 * Drives a read, write and reread of IGES data and measures how far the geometry drifted. ReadPath
 * fills a Collector; Write turns that Collector's top-level copies, units and tolerance into text;
 * ReadText feeds the text to a second Collector. Comparison then takes the object lists of both
 * reads, pairs them by position and gathers differences as strings instead of stopping at the
 * first. Throughout, 1000 is the status for success. A Collector has to stay alive while its
 * objects are written or compared, because it owns them.
 */
#ifndef IGESREWRITE_H
#define IGESREWRITE_H

// A user's conversion through the neutral model: read an IGES file, hand
// every object to the IGES creator with the file's units and tolerance, write
// the text, and read that text again. The objects of each read are kept as
// copies, top level (what the creator receives) and flattened (instances
// opened up into their members, to compare geometry).

#include "QxIgesWriter.h"
#include "QxSpxIges.h"
#include "QxSpxIgesWrite.h"
#include "support/IgesRoundTrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace igesrewrite {

// Tallies for one read, comparable as a whole. Objects opened out of an instance are tallied as
// well as the instance itself. B-reps include the non-manifold ones, but faces sums CountFaces
// over those from PassBrep only.
struct Counts {
    unsigned points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, instances = 0, faces = 0;
    bool operator==(Counts const& o) const
    {
        return points == o.points && curves == o.curves && surfaces == o.surfaces &&
               trimmedSurfaces == o.trimmedSurfaces && breps == o.breps && instances == o.instances &&
               faces == o.faces;
    }
};

inline std::ostream& operator<<(std::ostream& out, Counts const& c)
{
    return out << c.points << " points, " << c.curves << " curves, " << c.surfaces << " surfaces, "
               << c.trimmedSurfaces << " trimmed, " << c.breps << " B-reps, " << c.instances << " instances, "
               << c.faces << " faces";
}

struct Owned {
    void operator()(QxSpxObject* o) const { delete o; }
};
using ObjectPtr = std::unique_ptr<QxSpxObject, Owned>;

// Everything one read delivers.
class Collector : public QxSpxImporterInterface {
public:
    long PassHeader(QxHeaderInfo const& header) override
    {
        // Without global units hasUnits stays false, and Write then leaves the creator's units
        // alone.
        if (header.IsGlobalUnitsPresent()) {
            double scale = 1.0;
            header.GetGlobalUnits(units, scale);
            hasUnits = true;
        }
        return 1000;
    }
    long PassTolerance(double t) override
    {
        tolerance = t;
        return 1000;
    }
    long PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* p) override
    {
        ++counts.points;
        return Keep(p);
    }
    long PassCoordinateSystem(QxAbstractIdentifier const&, QxSpxCoordinateSystem const* s) override
    {
        return Keep(s);
    }
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* c) override
    {
        ++counts.curves;
        return Keep(c);
    }
    long PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* s) override
    {
        ++counts.surfaces;
        return Keep(s);
    }
    long PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const* t) override
    {
        ++counts.trimmedSurfaces;
        return Keep(t);
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* b) override
    {
        ++counts.breps;
        counts.faces += b->CountFaces();
        long status = Keep(b);
        // The faces, for the geometry comparison only; they are not counted
        // as trimmed surfaces.
        ++depth;
        // Opening the B-rep sends its faces back through PassTrimmedSurface, which counts them;
        // the subtraction below takes them out again. With 6 faces the count goes up by 6 and back
        // down by 6, so the base must pass exactly one trimmed surface per counted face. The
        // raised depth keeps the faces out of top.
        QxSpxImporterInterface::PassBrep(id, b);
        --depth;
        counts.trimmedSurfaces -= b->CountFaces();
        return status;
    }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const* b) override
    {
        ++counts.breps;
        return Keep(b);
    }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* i) override
    {
        ++counts.instances;
        // The instance is kept before depth rises, so an outermost one lands in top while its
        // members reach flat only. The status returned is that of keeping the instance; the result
        // of opening it is not passed on.
        long status = Keep(i);
        ++depth;
        QxSpxImporterInterface::PassAssemblyInstance(id, i);
        --depth;
        return status;
    }

    // Stores copies of an object that is only lent for the duration of the call. Both lists delete
    // what they hold, so an object that belongs in both is copied twice. A failed copy returns its
    // status to the reader.
    long Keep(QxSpxObject const* o)
    {
        QxSpxObject* copy = nullptr;
        long status = o->MakeCopy(copy);
        if (status != 1000)
            return status;
        ObjectPtr kept(copy);
        if (depth == 0) {
            QxSpxObject* again = nullptr;
            status = o->MakeCopy(again);
            if (status != 1000)
                return status;
            top.emplace_back(again);
        }
        // Containers stay out of flat because their opened members stand there instead; the copy
        // made above is then freed on return.
        if (o->GetMajorType() != 9 && o->GetMajorType() != 14)
            flat.push_back(std::move(kept));
        return 1000;
    }

    // The copies' records live on the read's workspace: it outlives them.
    QxSpxStack workspace;
    // Used by Write when the read never reports a tolerance.
    double tolerance = 0.001;
    QxUnits units{};
    bool hasUnits = false;
    Counts counts;
    // Above 0 while a B-rep or instance is being opened; a counter, not a flag, so that nested
    // containers unwind correctly.
    int depth = 0;
    std::vector<ObjectPtr> top;
    // In order of arrival, which Comparison::Objects relies on to pair the two reads.
    std::vector<ObjectPtr> flat;
};

inline long ReadPath(std::string const& path, Collector& into)
{
    QxNullLogger logger;
    QxImportOptions options;
    return QxSpxIgesRead(QxStdString(path.c_str()), nullptr, nullptr, false, true, true, false, into.workspace(),
                         into, logger, options, nullptr);
}

// The statuses of objects the creator refused, in order.
struct Written {
    std::string text;
    // A refusal does not change status, so a caller has to look at both to know that everything
    // was written.
    std::vector<long> refused;
    long status = 1000;
};

// Builds a file model from the top-level copies and serialises it. A failing Prelude ends the work
// at once, and a failing Postlude leaves the text empty.
inline Written Write(Collector const& from, std::string const& name)
{
    Written out;
    // Declared outside the block below so that it outlives the creator, which is destroyed before
    // the model is serialised.
    QxIgesFile model;
    {
        QxSpxIgesCreator creator(model, from.tolerance);
        out.status = creator.Prelude(QxStdString(name.c_str()));
        if (out.status != 1000)
            return out;
        if (from.hasUnits)
            creator.SetUnits(from.units);
        for (ObjectPtr const& o : from.top) {
            unsigned de = 0;
            long status = creator.WriteObject(o.get(), 0, 0, de);
            // One refused object does not stop the others from being written.
            if (status != 1000)
                out.refused.push_back(status);
        }
        out.status = creator.Postlude();
    }
    if (out.status == 1000)
        out.status = igesroundtrip::Write(model, out.text);
    return out;
}

// Reads text through a temporary file, as a user would read the written file.
inline long ReadText(std::string const& text, Collector& into)
{
    // Has to be a writable array, since mkstemp replaces the X characters with the name it picked.
    char name[] = "/tmp/igesrewriteXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return 1001;
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadPath opens it.
    std::ofstream(name, std::ios::binary) << text;
    long status = ReadPath(name, into);
    std::remove(name);
    return status;
}

// ---------------------------------------------------------------------------
// Geometry of two reads compared at the same parameters
// ---------------------------------------------------------------------------

inline double Gap(point const& a, point const& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Relative for large values and absolute near zero: the allowance is 1e-9 at 0 and about 1e-6 at
// 1000. A NaN on either side never matches.
inline bool SameValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(a));
}

// Treats the first argument as the reference: what it cannot evaluate is skipped, while what only
// the second cannot evaluate is a problem.
class Comparison {
public:
    explicit Comparison(double tolerance) : tolerance(tolerance) {}

    void Curves(QxSpxCurve const* a, QxSpxCurve const* b, std::string const& what)
    {
        if (!a || !b) {
            if (a || b)
                Problem(what + ": curve missing");
            return;
        }
        double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        if (!a->CanEvaluate() || a->GetParameterRange(a0, a1) != 1000 || !std::isfinite(a0) || !std::isfinite(a1))
            return;
        // Equal ranges are required first, since the same parameter is then evaluated on both
        // curves.
        if (b->GetParameterRange(b0, b1) != 1000 || !SameValue(a0, b0) || !SameValue(a1, b1)) {
            Problem(what + ": parameter range [" + std::to_string(a0) + ", " + std::to_string(a1) + "] became [" +
                    std::to_string(b0) + ", " + std::to_string(b1) + "]");
            return;
        }
        Sampled(what, 9, [&](int k, point& pa, point& pb) {
            // Nine samples including both ends: a range of [0, 2] gives 0, 0.25, 0.5 and so on up
            // to 2.
            double const t = a0 + (a1 - a0) * k / 8.0;
            if (a->Evaluate(t, pa) != 1000)
                return 0;
            return b->Evaluate(t, pb) == 1000 ? 1 : -1;
        });
    }

    void Surfaces(QxSpxSurface const* a, QxSpxSurface const* b, std::string const& what)
    {
        if (!a || !b) {
            if (a || b)
                Problem(what + ": surface missing");
            return;
        }
        double ra[4] = {0, 0, 0, 0}, rb[4] = {0, 0, 0, 0};
        if (!a->CanEvaluate() || a->GetParameterRange(ra[0], ra[1], ra[2], ra[3]) != 1000)
            return;
        for (double x : ra)
            if (!std::isfinite(x))
                return;
        if (b->GetParameterRange(rb[0], rb[1], rb[2], rb[3]) != 1000) {
            Problem(what + ": no parameter range");
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (!SameValue(ra[i], rb[i])) {
                Problem(what + ": parameter range [" + std::to_string(ra[0]) + ", " + std::to_string(ra[1]) +
                        "] x [" + std::to_string(ra[2]) + ", " + std::to_string(ra[3]) + "] became [" +
                        std::to_string(rb[0]) + ", " + std::to_string(rb[1]) + "] x [" + std::to_string(rb[2]) +
                        ", " + std::to_string(rb[3]) + "]");
                return;
            }
        Sampled(what, 25, [&](int k, point& pa, point& pb) {
            // The integer division and remainder turn k into a 5 by 5 grid that includes the
            // borders. Sample 13 gives 2 and 3, so u is halfway and v three quarters along.
            double const u = ra[0] + (ra[1] - ra[0]) * (k / 5) / 4.0;
            double const v = ra[2] + (ra[3] - ra[2]) * (k % 5) / 4.0;
            if (a->Evaluate(u, v, pa) != 1000)
                return 0;
            return b->Evaluate(u, v, pb) == 1000 ? 1 : -1;
        });
    }

    // Loops are paired by index, so a changed loop order shows up as changed curves. Neither list
    // may hold a null loop, though a loop may lack either of its curves.
    void Trimmed(QxSpxTrimmedSurface const* a, QxSpxTrimmedSurface const* b, std::string const& what)
    {
        Surfaces(a->GetSurface(), b->GetSurface(), what + " surface");
        QxStdVector<QxSpxTrimLoop*> const& la = a->GetTrimLoops();
        QxStdVector<QxSpxTrimLoop*> const& lb = b->GetTrimLoops();
        if (la.size() != lb.size()) {
            Problem(what + ": " + std::to_string(la.size()) + " loops became " + std::to_string(lb.size()));
            return;
        }
        for (std::uint32_t k = 0; k < la.size(); ++k) {
            std::string const loop = what + " loop " + std::to_string(k);
            Curves(la[k]->GetModelSpaceLoop(), lb[k]->GetModelSpaceLoop(), loop + " model space");
            Curves(la[k]->GetParameterSpaceLoop(), lb[k]->GetParameterSpaceLoop(), loop + " parameter space");
        }
    }

    // Curves, surfaces and trimmed surfaces are compared by geometry; for other objects only the
    // kind is checked. Differing list lengths end the comparison, as the positions would no longer
    // correspond.
    void Objects(std::vector<ObjectPtr> const& a, std::vector<ObjectPtr> const& b)
    {
        if (a.size() != b.size()) {
            Problem(std::to_string(a.size()) + " objects became " + std::to_string(b.size()));
            return;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::string const what = "object " + std::to_string(i);
            int const type = a[i]->GetMajorType();
            if (type != b[i]->GetMajorType()) {
                Problem(what + ": kind changed");
                continue;
            }
            if (type == 4)
                Curves(static_cast<QxSpxCurve const*>(a[i].get()), static_cast<QxSpxCurve const*>(b[i].get()), what);
            else if (type == 5)
                Surfaces(static_cast<QxSpxSurface const*>(a[i].get()), static_cast<QxSpxSurface const*>(b[i].get()),
                         what);
            else if (type == 7)
                Trimmed(static_cast<QxSpxTrimmedSurface const*>(a[i].get()),
                        static_cast<QxSpxTrimmedSurface const*>(b[i].get()), what);
        }
    }

    std::vector<std::string> problems;
    // The largest distance met between two points compared.
    double largest = 0.0;

private:
    void Problem(std::string const& text) { problems.push_back(text); }

    // The two objects at count samples: evaluate(k, pa, pb) gives 1 when both
    // evaluate at sample k, 0 when the first does not, -1 when only the first does.
    template <class Evaluate>
    void Sampled(std::string const& what, int count, Evaluate&& evaluate)
    {
        double worst = 0.0;
        for (int k = 0; k < count; ++k) {
            point pa, pb;
            int const got = evaluate(k, pa, pb);
            if (got == 0)
                continue;
            if (got < 0) {
                Problem(what + ": no longer evaluates");
                return;
            }
            worst = std::max(worst, Gap(pa, pb));
        }
        // The limit is an absolute distance, and a shift exactly equal to it passes. One message
        // gives the worst sample, not one per sample.
        if (worst > tolerance)
            Problem(what + ": moved by " + std::to_string(worst));
        largest = std::max(largest, worst);
    }
    double tolerance;
};

} // namespace igesrewrite

#endif
