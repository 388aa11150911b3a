/*
 * Runs the exporter interface's default methods and the QxSpxExport functions against a
 * RecordingExporter and compares the calls that reach it. Neutral objects are expected to arrive
 * as raw records, and compound ones to be broken down into single write calls. Two rules for
 * refusals are pinned: headers and exports stop at the first one, while a non-manifold brep goes
 * on with its other manifold parts and returns the refusal afterwards. Tests that provoke a
 * refusal keep a ReportCapture alive meanwhile.
 */
#include "GenericRecorders.h"
#include "Modelcore/support/GkSlotIndex.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

using generic_test::RecordingExporter;
using neutral_test::P;

namespace {

typedef std::vector<std::string> Calls;

// Answers its n-th tick with 1234.
class FailingTracker : public QxProgressTrackerInterface {
public:
    // The member has the parameter's name; in failAt(failAt) the outer one is the member.
    explicit FailingTracker(int failAt) : failAt(failAt) {}
    long Heartbeat() override { return 1000; }
    long StartCountdown(unsigned int steps) override
    {
        started = steps;
        return 1000;
    }
    // Counts before comparing, so failAt is 1-based. Later ticks answer 1000 again, which means
    // ticks would show a caller that carried on.
    long Tick() override { return ++ticks == failAt ? 1234 : 1000; }
    long EndCountdown() override
    {
        ++ended;
        return 1000;
    }
    int failAt;
    int ticks = 0;
    int ended = 0;
    unsigned int started = 0;
};

// Is not called; only its address is compared in the hook test. The parameter list has to match
// the hook's function type.
long HostExport(char const*, double, QxExportOptions const&, QxStdVector<QxSpxPoint*> const&,
                QxStdVector<QxSpxCurve*> const&, QxStdVector<QxSpxSurface*> const&,
                QxStdVector<QxSpxTrimmedSurface*> const&, QxStdVector<QxSpxBrep*> const&,
                QxProgressTrackerInterface*)
{
    return 1000;
}

// The caller owns the shell. It refers to faces 0 to faces - 1 by index only, and no such faces
// are created, which the split test below depends on.
QxSpxShell* OpenShell(unsigned int faces, bool manifold)
{
    QxSpxShell* shell = new QxSpxShell(QxSpxSolidComponents());
    QxStdVector<QxSpxFaceUse> list;
    for (unsigned int i = 0; i < faces; ++i)
        list.push_back(QxSpxFaceUse(i, true));
    EXPECT_EQ(1000, QxFOIsOkay(list));
    EXPECT_EQ(1000, shell->SetFaces(list, manifold, false));
    return shell;
}

} // namespace

// Callers built against this interface reach a virtual function by its position in the table.
// Adding, removing or reordering one shifts the later positions, so this list must fail when that
// happens.
TEST(QxSpxExporterInterface, SlotOrder)
{
    typedef QxSpxExporterInterface E;
    EXPECT_SLOT(2, &E::Prelude);
    EXPECT_SLOT(3, &E::Postlude);
    EXPECT_SLOT(4, &E::SetHeader);
    EXPECT_SLOT(5, &E::SetProductName);
    EXPECT_SLOT(6, &E::SetFileName);
    EXPECT_SLOT(7, &E::SetAuthor);
    EXPECT_SLOT(8, &E::SetOrganization);
    EXPECT_SLOT(9, &E::SetSoftwareName);
    EXPECT_SLOT(10, &E::SetPreprocessorName);
    EXPECT_SLOT(11, &E::SetUnits);
    EXPECT_SLOT(12, &E::SetLevel);
    EXPECT_SLOT(13, &E::SetColor);
    EXPECT_SLOT(14, &E::SetStandardOptions);
    EXPECT_SLOT(15, &E::SetModelSpaceLoopsOnly);
    EXPECT_SLOT(16, &E::SetParameterSpaceLoopsOnly);
    EXPECT_SLOT(17, &E::SetStraightWriting);
    EXPECT_SLOT(18, &E::SetCircleWriting);
    EXPECT_SLOT(19, &E::SetOffsetSurfaceWriting);
    // The casts pick one overload, as the bare name is ambiguous. Raw records take slots 20 to 22,
    // and their neutral counterparts 23, 25 and 26.
    EXPECT_SLOT(20, static_cast<long (E::*)(point const*)>(&E::WritePoint));
    EXPECT_SLOT(21, static_cast<long (E::*)(curve const*)>(&E::WriteCurve));
    EXPECT_SLOT(22, static_cast<long (E::*)(surface const*)>(&E::WriteSurface));
    EXPECT_SLOT(23, static_cast<long (E::*)(QxSpxPoint const*)>(&E::WritePoint));
    EXPECT_SLOT(24, &E::WriteCoordinateSystem);
    EXPECT_SLOT(25, static_cast<long (E::*)(QxSpxCurve const*)>(&E::WriteCurve));
    EXPECT_SLOT(26, static_cast<long (E::*)(QxSpxSurface const*)>(&E::WriteSurface));
    EXPECT_SLOT(27, &E::WriteTrimmedSurface);
    EXPECT_SLOT(28, &E::WriteBrep);
    EXPECT_SLOT(29, &E::WriteNMTBrep);
    EXPECT_SLOT(30, &E::WriteMesh);
    EXPECT_SLOT(31, &E::WritePolyBrep);
    EXPECT_SLOT(32, &E::WriteAssemblyInstance);
    EXPECT_SLOT(33, &E::InterfaceRequiresSyncedUVCurves);
}

// The base class works by itself and accepts what it is given, so an exporter overrides just the
// calls it supports.
TEST(QxSpxExporterInterface, DefaultsAcceptEverything)
{
    QxSpxExporterInterface exporter(0.5);
    EXPECT_EQ(0.5, exporter.GetTolerance3D());
    point p = P(0, 0, 0);
    // From here on this variable hides the type of the same name, so p has to be declared before
    // it.
    QxSpxPoint point(1, 2, 3);
    // Braces are needed: with parentheses this would declare a function.
    QxSpxBrep brep{QxSpxSolidComponents()};
    EXPECT_EQ(1000, exporter.Prelude("a.stp"));
    EXPECT_EQ(1000, exporter.WritePoint(&p));
    EXPECT_EQ(1000, exporter.WritePoint(&point));
    EXPECT_EQ(1000, exporter.WritePolyBrep(&brep));
    EXPECT_EQ(1000, exporter.Postlude());
    EXPECT_FALSE(exporter.InterfaceRequiresSyncedUVCurves());
}

TEST(QxSpxExporterInterface, SetHeaderHandsOnItsPartsInOrder)
{
    RecordingExporter exporter(0.001);
    QxHeaderInfo header;
    ASSERT_EQ(1000, header.SetGlobalTolerance(0.02));
    ASSERT_EQ(1000, header.SetGlobalUnits(QX_METERS, 0.001));
    ASSERT_EQ(1000, header.SetOrganization("org"));
    ASSERT_EQ(1000, header.SetAuthor("me"));
    ASSERT_EQ(1000, header.SetProductName("part"));
    EXPECT_EQ(1000, exporter.SetHeader(header));
    EXPECT_EQ(0.02, exporter.GetTolerance3D());
    // The order is fixed by SetHeader and not by the order in which the fields were filled. The
    // tolerance replaces the 0.001 from the constructor without a noted call, and fields that were
    // not set produce none. Metres with factor 0.001 match a named unit, printed as enum value 1.
    EXPECT_EQ((Calls{"SetUnits 1", "SetProductName part", "SetAuthor me", "SetOrganization org"}), exporter.calls);

    // Units no named unit expresses are left out; the names still follow.
    RecordingExporter odd;
    QxHeaderInfo second;
    ASSERT_EQ(1000, second.SetGlobalUnits(QX_METERS, 3.3));
    ASSERT_EQ(1000, second.SetSoftwareName("sw"));
    ASSERT_EQ(1000, second.SetPreprocessorName("pre"));
    EXPECT_EQ(1000, odd.SetHeader(second));
    EXPECT_EQ((Calls{"SetSoftwareName sw", "SetPreprocessorName pre"}), odd.calls);

    // The first refusal ends the header.
    RecordingExporter refusing;
    refusing.refuseAt["SetProductName"] = 1;
    ReportCapture capture;
    EXPECT_EQ(1099, refusing.SetHeader(header));
    // Author and organization are set in the header but no longer offered once the product name is
    // refused.
    EXPECT_EQ((Calls{"SetUnits 1", "SetProductName part"}), refusing.calls);
}

TEST(QxSpxExporterInterface, StandardOptionsMapOnlyTheirFields)
{
    RecordingExporter exporter;
    QxExportOptions options;
    options.analyticCurves = true;
    options.analyticSurfaces = true;
    exporter.SetStandardOptions(options);
    // One option drives two setters, for lines and for circles. The surface option has no setter
    // here and leaves no trace.
    EXPECT_EQ((Calls{"SetStraightWriting 1", "SetCircleWriting 1"}), exporter.calls);

    RecordingExporter loops;
    QxExportOptions second;
    second.parameterSpaceLoopsOnly = false;
    second.modelSpaceLoopsOnly = true;
    loops.SetStandardOptions(second);
    // A field set to false is passed on as 0, while an untouched field causes no call, so false
    // and not set must stay distinct.
    EXPECT_EQ((Calls{"SetModelSpaceLoopsOnly 1", "SetParameterSpaceLoopsOnly 0"}), loops.calls);
}

TEST(QxSpxExporterInterface, NeutralObjectsAreConvertedAndWrittenRaw)
{
    RecordingExporter exporter;
    QxSpxPoint point(1, 2, 3);
    QxSpxStraight line(0, 0, 0, 1, 1, 0);
    QxSpxPlane bounded;
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    // This plane has finite bounds and can become a NURBS surface, unlike the one given by a point
    // and a normal below.
    ASSERT_EQ(1000, bounded.SetPlane(system, 0.0, 2.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(1000, exporter.WritePoint(&point));
    EXPECT_EQ(1000, exporter.WriteCurve(&line));
    EXPECT_EQ(1000, exporter.WriteSurface(&bounded));
    EXPECT_EQ((Calls{"WritePointRaw 1 2 3", "WriteCurveRaw", "WriteSurfaceRaw"}), exporter.calls);

    QxSpxPlane infinite;
    ASSERT_EQ(1000, infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)));
    ReportCapture capture;
    EXPECT_EQ(2326, exporter.WriteSurface(&infinite)) << "a failed conversion is not written";
    // Still the three earlier calls: the conversion's status is returned before the raw slot is
    // reached.
    EXPECT_EQ(3u, exporter.calls.size());
}

TEST(QxSpxExport, ArraysStopAtTheFirstFailure)
{
    QxSpxStack workspace;
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    curve* c = nullptr;
    ASSERT_EQ(1000, line.MakeSingleNurbs(workspace(), QxSpxCurveNurbsExact, 0.001, c));
    point points[2] = {P(1, 0, 0), P(2, 0, 0)};
    // Both entries may share one record, since the recorder does not look into it.
    curve* curves[2] = {c, c};
    // The null entry must not be reached: the first run stops at the second curve, and the second
    // run passes a count of 0.
    surface* surfaces[1] = {nullptr};

    RecordingExporter exporter;
    exporter.refuseAt["WriteCurveRaw"] = 2;
    ReportCapture capture;
    EXPECT_EQ(1099, QxSpxExport(exporter, "out.stp", 2, points, 2, curves, 1, surfaces));
    // No Postlude follows a refusal, so the output is not closed as if it were complete.
    EXPECT_EQ((Calls{"Prelude out.stp", "WritePointRaw 1 0 0", "WritePointRaw 2 0 0", "WriteCurveRaw",
                     "WriteCurveRaw"}),
              exporter.calls);

    RecordingExporter clean;
    EXPECT_EQ(1000, QxSpxExport(clean, "out.stp", 1, points, 0, curves, 0, surfaces));
    EXPECT_EQ((Calls{"Prelude out.stp", "WritePointRaw 1 0 0", "Postlude"}), clean.calls);
}

TEST(QxSpxExport, VectorsTickAfterEachObjectAndStopOnTheTrackersAnswer)
{
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxStdVector<QxSpxBrep*> breps;
    // The objects made with new below are not deleted by hand; these guards refer to the vectors
    // and therefore have to be declared after them.
    QxShieldContainerOfPointers<QxStdVector<QxSpxPoint*>, QxSpxPoint* const*> p(points);
    QxShieldContainerOfPointers<QxStdVector<QxSpxCurve*>, QxSpxCurve* const*> c(curves);
    for (int i = 0; i < 4; ++i)
        points.push_back(new QxSpxPoint(i, 0, 0));
    ASSERT_EQ(1000, QxFOIsOkay(points));
    for (int i = 0; i < 3; ++i)
        curves.push_back(new QxSpxStraight(0, 0, 0, 1, i, 0));
    ASSERT_EQ(1000, QxFOIsOkay(curves));

    RecordingExporter exporter;
    FailingTracker tracker(5);
    ReportCapture capture;
    // Four points and three curves give a countdown of 7. The fifth tick comes after the first
    // curve is written, so that curve is still in the list, and the tracker's 1234 is returned as
    // it is.
    EXPECT_EQ(1234, QxSpxExport(exporter, "v.stp", points, curves, surfaces, faces, breps, &tracker));
    EXPECT_EQ(7u, tracker.started);
    EXPECT_EQ(1, tracker.ended) << "the countdown is ended on the way out";
    EXPECT_EQ((Calls{"Prelude v.stp", "WritePointRaw 0 0 0", "WritePointRaw 1 0 0", "WritePointRaw 2 0 0",
                     "WritePointRaw 3 0 0", "WriteCurveRaw"}),
              exporter.calls);

    RecordingExporter all;
    EXPECT_EQ(1000, QxSpxExport(all, "v.stp", points, curves, surfaces, faces, breps, nullptr));
    // Prelude, seven objects and Postlude make 9. A null tracker is allowed and just means no
    // ticks.
    EXPECT_EQ(9u, all.calls.size());
    EXPECT_EQ("Postlude", all.calls.back());
}

TEST(QxSpxExporterInterface, NonManifoldBrepOffersEveryPartAndAnswersARefusal)
{
    QxSpxNMTBrep nmt{QxSpxSolidComponents()};
    // Two and three faces give the parts different lines. The brep and its shell end with each
    // round, but nmt is written later, so it must not depend on them.
    for (unsigned int faces : {2u, 3u}) {
        QxSpxBrep brep{QxSpxSolidComponents()};
        QxStdAutoPtr<QxSpxShell> shell(OpenShell(faces, true));
        ASSERT_EQ(1000, brep.CreateOpenShell(shell.get()));
        ASSERT_EQ(1000, nmt.AddBrep(&brep, true));
    }
    RecordingExporter exporter;
    EXPECT_EQ(1000, exporter.WriteNMTBrep(&nmt));
    EXPECT_EQ((Calls{"WriteBrep 2", "WriteBrep 3"}), exporter.calls);

    RecordingExporter refusing;
    refusing.refuseAt["WriteBrep"] = 1;
    ReportCapture capture;
    // Unlike the array export, the loop does not stop here: the refusal is remembered, the
    // remaining part is written, and 1099 comes back at the end.
    EXPECT_EQ(1099, refusing.WriteNMTBrep(&nmt)) << "a refused part is not reported as success";
    EXPECT_EQ((Calls{"WriteBrep 2", "WriteBrep 3"}), refusing.calls) << "the other parts are still written";
    EXPECT_EQ(1, capture.Count(1099));

    // A non-manifold shell is split face by face, each face's flags computed
    // from the store; this store holds no face 0, so the split is refused.
    QxStdAutoPtr<QxSpxShell> loose(OpenShell(3, false));
    ASSERT_EQ(1000, nmt.AddShell(loose.get(), true, true));
    RecordingExporter withShell;
    EXPECT_EQ(1006, withShell.WriteNMTBrep(&nmt));
    // The two manifold parts are written before the shell is split, so their calls stay although
    // the whole answers 1006.
    EXPECT_EQ(2u, withShell.calls.size());
}

TEST(QxSpxExporterInterface, AssemblyInstanceIsWrittenLeafByLeaf)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 1, 1)));
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    QxSpxAssemblyInstance instance(assembly);
    // Both instances refer to the same assembly, but the transformation belongs to the instance
    // and moves only nested.
    QxSpxAssemblyInstance nested(instance.GetAssembly());
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 up(identity, 0, 0, 5);
    ASSERT_EQ(1000, nested.Transform(&up.matrix));

    RecordingExporter exporter;
    EXPECT_EQ(1000, exporter.WriteAssemblyInstance(&nested));
    // The point (1, 1, 1) shifted by 5 along z is written as (1, 1, 6): the instance's
    // transformation is applied before the leaf is converted.
    EXPECT_EQ((Calls{"WritePointRaw 1 1 6", "WriteCurveRaw"}), exporter.calls);

    QxSpxAssembly* withNote = new QxSpxAssembly;
    // The interface has no write slot for annotations, so such a leaf is refused and not skipped
    // in silence.
    ASSERT_EQ(1000, withNote->AddObject(new QxSpxAnnotation));
    QxSpxAssemblyInstance noted(withNote);
    ReportCapture capture;
    EXPECT_EQ(1001, exporter.WriteAssemblyInstance(&noted));
}

TEST(QxSpxExporterInterface, DebuggingHookKeepsTheHostsFunction)
{
    EXPECT_EQ(nullptr, GetDebuggingCadExportSpxInterface());
    SetDebuggingCadExportSpxInterface(&HostExport);
    EXPECT_EQ(&HostExport, GetDebuggingCadExportSpxInterface());
    // The hook outlives the test, so it is set back to null; a left-over function would break the
    // first expectation on a repeated run.
    SetDebuggingCadExportSpxInterface(nullptr);
    EXPECT_EQ(nullptr, GetDebuggingCadExportSpxInterface());
}
