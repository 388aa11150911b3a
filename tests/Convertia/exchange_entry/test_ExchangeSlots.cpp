// Hosts derive from these classes: their virtual slot orders are a binary
// contract.

#include "ExchangeFixtures.h"
#include "Modelcore/support/GkSlotIndex.h"

// Slots count from zero, and each check ties one index to one member function. EndAssembly holds
// 35 and the first virtual of each format class holds 36, so a virtual inserted ahead of them
// shifts the later indices and fails here.
TEST(ExchangeSlots, FormatReceptaclesAppendAfterEndAssembly)
{
    EXPECT_SLOT(2, &QxKalyxIgesReceptacleInterface::GetReceptacleType);
    EXPECT_SLOT(35, &QxKalyxIgesReceptacleInterface::EndAssembly);
    EXPECT_SLOT(36, &QxKalyxIgesReceptacleInterface::ShouldFillThisIgesFile);
    EXPECT_SLOT(37, &QxKalyxIgesReceptacleInterface::ShouldFillThisAssociatedData);
    // Index 36 recurs without a clash because each class has its own table.
    EXPECT_SLOT(36, &QxKalyxStepReceptacleInterface::ShouldFillThisStepFile);
    EXPECT_SLOT(36, &QxKalyxSatReceptacleInterface::ShouldFillThisSatFile);
    EXPECT_SLOT(36, &QxKalyxSimpleReceptacle::ShouldAlwaysPassTopology);
    EXPECT_SLOT(30, &QxKalyxSimpleReceptacle::PassBrep);

    // A slot check says nothing about what a call returns, so these calls pin the answers: type
    // numbers 1, 3 and 4, and null for each file to fill.
    qxtest::RecordingReceptacleTypes types;
    EXPECT_EQ(types.iges.GetReceptacleType(), 1);
    EXPECT_EQ(types.step.GetReceptacleType(), 3);
    EXPECT_EQ(types.sat.GetReceptacleType(), 4);
    EXPECT_EQ(types.iges.ShouldFillThisIgesFile(), nullptr);
    EXPECT_EQ(types.iges.ShouldFillThisAssociatedData(), nullptr);
    EXPECT_EQ(types.step.ShouldFillThisStepFile(), nullptr);
    EXPECT_EQ(types.sat.ShouldFillThisSatFile(), nullptr);
}

TEST(ExchangeSlots, SorterVisitorAndExporter)
{
    EXPECT_SLOT(2, &QxKalyxSimpleReceptacleFaceSorter::SortIntoPosition);
    // This table starts at 0 with WillTakeControl, so no virtual, not even a destructor, may be
    // declared ahead of it.
    EXPECT_SLOT(0, &QxKalyxAssemblyEntityReceptacle::WillTakeControl);
    EXPECT_SLOT(1, &QxKalyxAssemblyEntityReceptacle::PassObject);
    EXPECT_SLOT(2, &QxKalyxAssemblyEntityReceptacle::StartAssembly);
    EXPECT_SLOT(3, &QxKalyxAssemblyEntityReceptacle::EndAssembly);

    typedef QxKalyxExporterInterface E;
    // WritePoint is overloaded, so its bare address is ambiguous; casting to one of these types
    // selects the overload. The two sit at 9 and 11, with WriteCoordinateSystem between them.
    typedef long (E::*PointWith)(GkVector3d const&, QxStdVector<GkAttribute*> const&);
    typedef long (E::*PointAlone)(GkVector3d const&);
    EXPECT_SLOT(2, &E::Prelude);
    EXPECT_SLOT(3, &E::Postlude);
    EXPECT_SLOT(4, &E::SetHeader);
    EXPECT_SLOT(5, &E::SetLevel);
    EXPECT_SLOT(6, &E::SetColor);
    EXPECT_SLOT(7, &E::SetStraightWriting);
    EXPECT_SLOT(8, &E::SetCircleWriting);
    EXPECT_SLOT(9, static_cast<PointWith>(&E::WritePoint));
    EXPECT_SLOT(10, &E::WriteCoordinateSystem);
    EXPECT_SLOT(11, static_cast<PointAlone>(&E::WritePoint));
    EXPECT_SLOT(12, &E::WriteCurve);
    EXPECT_SLOT(13, &E::WriteSurface);
    EXPECT_SLOT(14, &E::WriteTrimmedSurface);
    EXPECT_SLOT(15, &E::WriteBrep);
    EXPECT_SLOT(16, &E::WriteMesh);
    EXPECT_SLOT(17, &E::WriteAssemblyInstance);
}
