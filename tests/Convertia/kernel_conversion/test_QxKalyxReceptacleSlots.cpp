// Hosts derive from the receptacle interface and readers drive the importer
// through its base: both slot orders are a binary contract.

#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "Modelcore/support/GkSlotIndex.h"

#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

// Pins the virtual table layout of two classes and the behaviour of the receptacle's default
// methods. The first two tests compare member function pointers with literal slot numbers, so
// inserting, removing or reordering a virtual method shows up as a changed index. The last test
// runs the base implementations on real kernel objects through a local subclass, whose overrides
// record what the defaults forward to them.
TEST(KalyxReceptacleSlots, InterfaceOrderIsPinned)
{
    typedef QxKalyxReceptacleInterface R;
    // PassEntityCounts and PassPoint are overloaded, so the address of either is ambiguous until a
    // cast to one of these types selects the signature. Each overload has its own slot, and the
    // order within a pair is pinned too.
    typedef long (R::*Counts4)(unsigned int, unsigned int, unsigned int, unsigned int);
    typedef long (R::*Counts6)(unsigned int, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int);
    typedef long (R::*Point3)(QxAbstractIdentifier const&, GkVector3d const&, QxStdVector<GkAttribute*>&);
    typedef long (R::*Point2)(QxAbstractIdentifier const&, GkVector3d const&);
    EXPECT_SLOT(2, &R::GetReceptacleType);
    EXPECT_SLOT(3, &R::ShouldMakePoints);
    EXPECT_SLOT(4, &R::ShouldMakeCoordinateSystems);
    EXPECT_SLOT(5, &R::ShouldMakeAnnotations);
    EXPECT_SLOT(6, &R::ShouldMakeCurves);
    EXPECT_SLOT(7, &R::ShouldMakeSurfaces);
    EXPECT_SLOT(8, &R::ShouldMakeBreps);
    EXPECT_SLOT(9, &R::ShouldAllSurfacesBeBreps);
    EXPECT_SLOT(10, &R::ShouldAllSolidsBeSolids);
    EXPECT_SLOT(11, &R::ShouldAllSolidsBeExploded);
    EXPECT_SLOT(12, &R::ShouldMakeComponentsOfFailedTrim);
    EXPECT_SLOT(13, &R::ShouldMakeFacesOfFailedBrep);
    EXPECT_SLOT(14, &R::ShouldPassExtendedCurves);
    EXPECT_SLOT(15, &R::ShouldOverride3DTolerance);
    EXPECT_SLOT(16, &R::ShouldScale3DTolerance);
    EXPECT_SLOT(17, &R::ShouldPreserveSingleCurves);
    EXPECT_SLOT(18, &R::PassHeader);
    EXPECT_SLOT(19, static_cast<Counts4>(&R::PassEntityCounts));
    EXPECT_SLOT(20, static_cast<Counts6>(&R::PassEntityCounts));
    EXPECT_SLOT(21, static_cast<Point3>(&R::PassPoint));
    EXPECT_SLOT(22, static_cast<Point2>(&R::PassPoint));
    EXPECT_SLOT(23, &R::PassCoordinateSystem);
    EXPECT_SLOT(24, &R::PassAnnotation);
    EXPECT_SLOT(25, &R::PassCurve);
    EXPECT_SLOT(26, &R::PassLine);
    EXPECT_SLOT(27, &R::PassCircle);
    EXPECT_SLOT(28, &R::PassSurface);
    EXPECT_SLOT(29, &R::PassTrimmedSurface);
    EXPECT_SLOT(30, &R::PassBrep);
    EXPECT_SLOT(31, &R::PassPolyBrep);
    EXPECT_SLOT(32, &R::PassAssemblyInstance);
    EXPECT_SLOT(33, &R::PassException);
    EXPECT_SLOT(34, &R::StartAssembly);
    EXPECT_SLOT(35, &R::EndAssembly);
}

TEST(KalyxReceptacleSlots, ImporterOverridesTheReaderSlots)
{
    typedef QxSpxImporterToKalyxReceptacle I;
    // Only the slots listed are checked; the gaps, such as 5 and 6, are not covered by this test.
    EXPECT_SLOT(2, &I::PassHeader);
    EXPECT_SLOT(3, &I::PassTolerance);
    EXPECT_SLOT(4, &I::PassEntityCounts);
    EXPECT_SLOT(7, &I::PassPoint);
    EXPECT_SLOT(10, &I::PassCurve);
    EXPECT_SLOT(13, &I::PassBrep);
    EXPECT_SLOT(14, &I::PassNMTBrep);
    EXPECT_SLOT(16, &I::PassAssemblyInstance);
    EXPECT_SLOT(18, &I::EndAssembly);
    // The expected value is -1 rather than a table position, so this method must stay out of the
    // virtual order.
    EXPECT_SLOT(-1, &I::ReportCounts);
}

TEST(KalyxReceptacleDefaults, DiscardWhatTheyAreGivenAndSumTheCounts)
{
    // Whatever the defaults take they delete: the leak checker holds the proof.
    struct Plain : qxtest::RecordingReceptacle {
        // Forwards straight to the interface's default, bypassing whatever RecordingReceptacle
        // does with the call.
        long PassCurve(QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& list) override
        {
            return QxKalyxReceptacleInterface::PassCurve(id, list);
        }
        // Counts arrivals before handing the B-rep to the default, which makes forwarding from
        // another default visible.
        long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep) override
        {
            ++breps4;
            return QxKalyxReceptacleInterface::PassBrep(id, brep);
        }
        // Stores the arguments in order, so the test can see what the six-count default passes on.
        long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int b) override
        {
            four = {p, c, s, b};
            return 1000;
        }
        using QxKalyxReceptacleInterface::PassEntityCounts;
        int breps4 = 0;
        std::vector<unsigned int> four;
    } r;
    GkContext context{1000, 200, 200, 200};
    QxNoIdentifier id;
    // The qualified name switches off virtual dispatch for this call only; the four-count call
    // made inside the default still reaches the override above.
    EXPECT_EQ(r.QxKalyxReceptacleInterface::PassEntityCounts(1, 2, 3, 4, 5, 60), 1000);
    // The fourth count is 4 + 5 = 9; the sixth argument, 60, is left out of it.
    EXPECT_EQ(r.four, (std::vector<unsigned int>{1, 2, 3, 9}));
    GkBSplineCurve* line = nullptr;
    // The assertion ends the test on failure, so a null curve never enters the list.
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0), 1000);
    QxStdVector<GkBSplineCurve*> curves;
    curves.push_back(line);
    QxFOIsOkay(curves);
    // The default deletes the curve, so line must not be used afterwards.
    EXPECT_EQ(r.PassCurve(id, curves), 1000);
    // The default takes the new B-rep and passes it to PassBrep, which raises breps4 from 0 to 1.
    EXPECT_EQ(r.QxKalyxReceptacleInterface::PassTrimmedSurface(id, new (context) GkBrep), 1000);
    EXPECT_EQ(r.breps4, 1);
    QxStdVector<GkAttribute*> none;
    EXPECT_EQ(r.QxKalyxReceptacleInterface::PassCoordinateSystem(id, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                                 GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), none),
              1000);
    EXPECT_TRUE(r.ShouldMakeCoordinateSystems());
    EXPECT_TRUE(r.ShouldMakeFacesOfFailedBrep());
    EXPECT_FALSE(r.ShouldAllSolidsBeExploded());
    // A sentinel: when the default declines to scale, it must leave the caller's tolerance
    // unchanged. Exact comparison works because 7.0 is representable and no arithmetic touches it.
    double untouched = 7.0;
    EXPECT_FALSE(r.QxKalyxReceptacleInterface::ShouldScale3DTolerance(untouched));
    EXPECT_EQ(untouched, 7.0);
    EXPECT_EQ(r.GetReceptacleType(), 0);
}
