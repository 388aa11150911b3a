// Solids read, written back by this system's IGES creator and read again keep
// their topology: closed B-reps as 186, open-shell B-reps and non-manifold
// B-reps as the named subfigures the creator makes for them.

#include "BrepTestSupport.h"

#include "QxSpxIgesWrite.h"

#include <memory>

using namespace brepin;

namespace {

// Writes a solid with the creator into a new model and reads the top entity
// (the last one written: every entity refers only to smaller DE numbers).
class RoundTrip {
public:
    // Members are built in the order they are declared, so written exists before creator takes
    // written.file. GoogleTest's ASSERT macros cannot be used in a constructor, so a failing
    // Prelude is recorded and construction goes on.
    RoundTrip() : creator(written.file, 0.001)
    {
        QxStdString name("round.igs");
        QxFOIsOkay(name);
        EXPECT_EQ(1000, creator.Prelude(name));
    }

    // Major type 10 picks the non-manifold writer; anything else is cast to QxSpxBrep unchecked,
    // so callers must pass a non-null solid of major type 9 or 10.
    long Write(QxSpxObject const* solid)
    {
        unsigned int de = 0;
        long status = solid->GetMajorType() == 10
                          ? creator.WriteNMTBrep(static_cast<QxSpxNMTBrep const*>(solid), 0, 0, de)
                          : creator.WriteBrep(static_cast<QxSpxBrep const*>(solid), 0, 0, de);
        // On failure top keeps its old value and Postlude is not called, so Read must not follow.
        if (status != 1000)
            return status;
        // Postlude comes after the entity is written, and its status becomes the result of Write.
        top = de;
        return creator.Postlude();
    }

    // Needs a successful Write first, since it processes the entity in top. A new Import is made
    // from written on each call and held as a member, so it lives on after the call while the
    // result is inspected.
    long Read(QxStdAutoPtr<QxSpxObject>& out)
    {
        import.reset(new Import(written));
        return import->context.Process(top, out);
    }

    // Keep written above creator: the creator is given written.file, and members are destroyed in
    // reverse order, so the file outlives it.
    Model written;
    QxSpxIgesCreator creator;
    // Directory number of the last solid written, 0 until a Write succeeds.
    unsigned top = 0;
    std::unique_ptr<Import> import;
};

// Compares numbers of faces, edges and vertices, not geometry. Lost sharing would still show: six
// unconnected square faces have 6 x 4 = 24 edges, a joined cube has 12.
void ExpectSameCounts(QxSpxAbstractSolid const* a, QxSpxAbstractSolid const* b)
{
    EXPECT_EQ(a->GetComponents().GetNumberFaces(), b->GetComponents().GetNumberFaces());
    EXPECT_EQ(a->GetComponents().GetNumberEdges(), b->GetComponents().GetNumberEdges());
    EXPECT_EQ(a->GetComponents().GetNumberVertices(), b->GetComponents().GetNumberVertices());
}

TEST(BrepRoundTrip, ClosedCubeComesBackClosed)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 2, 3);
    unsigned solid = m.Solid(m.Shell(Agreeing(box.faces)), 1);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> first;
    // Fatal on failure, because Write below dereferences first.
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, first));

    RoundTrip trip;
    ASSERT_EQ(1000, trip.Write(first.get()));
    EXPECT_EQ(186, trip.written.file.GetDirectory(trip.top).entityType);
    QxStdAutoPtr<QxSpxObject> second;
    ASSERT_EQ(1000, trip.Read(second));
    // The major type is checked before the static_cast, which would not notice a wrong object
    // itself.
    ASSERT_EQ(9, second->GetMajorType());
    QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(second.get());
    EXPECT_FALSE(brep->IsOpenShell());
    ASSERT_EQ(1u, brep->GetClosedShells().size());
    EXPECT_TRUE(brep->GetClosedShells()[0].first->IsClosed());
    EXPECT_TRUE(brep->GetClosedShells()[0].first->IsManifold());
    ExpectSameCounts(static_cast<QxSpxAbstractSolid const*>(first.get()), brep);
    // Absolute numbers as well as the comparison: if both reads lost the sharing in the same way,
    // the two counts would still agree.
    EXPECT_EQ(8u, brep->GetComponents().GetNumberVertices());
    EXPECT_EQ(12u, brep->GetComponents().GetNumberEdges());
}

TEST(BrepRoundTrip, OpenShellBrepComesBackThroughItsSubfigure)
{
    Model m;
    // The last argument lists faces to leave out: box a keeps 6 - 1 = 5 faces and box b keeps 6 -
    // 2 = 4. The different counts let the end of the test tell the shells apart and so check their
    // order.
    Box a = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1});
    Box b = MakeBox(m, 5, 0, 0, 6, 1, 1, false, {0, 1});
    unsigned definition = m.Subfigure("QX Open Shells Brep", {m.Shell(Agreeing(a.faces)), m.Shell(Agreeing(b.faces))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> first;
    ASSERT_EQ(1000, in.Run(definition, &QxSpxIgesProcessor::Process308, first));
    ASSERT_EQ(9, first->GetMajorType());

    RoundTrip trip;
    ASSERT_EQ(1000, trip.Write(first.get()));
    // The creator places the named definition with a singular instance.
    EXPECT_EQ(408, trip.written.file.GetDirectory(trip.top).entityType);
    QxStdAutoPtr<QxSpxObject> second;
    ASSERT_EQ(1000, trip.Read(second));
    ASSERT_EQ(9, second->GetMajorType());
    QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(second.get());
    EXPECT_TRUE(brep->IsOpenShell());
    ASSERT_EQ(2u, brep->GetOpenShells().size());
    EXPECT_EQ(5u, brep->GetOpenShells()[0]->CountFaces());
    EXPECT_EQ(4u, brep->GetOpenShells()[1]->CountFaces());
    ExpectSameCounts(static_cast<QxSpxAbstractSolid const*>(first.get()), brep);
}

TEST(BrepRoundTrip, NonManifoldBrepComesBackThroughItsSubfigure)
{
    Model m;
    Box cube = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned solid = m.Solid(m.Shell(Agreeing(cube.faces)), 1);
    // The box is flat, with y running from 1 to 1, and five of its six faces are left out. The one
    // that stays stands on the cube's edge at y = 1, z = 1, where two cube faces already meet;
    // three faces at one edge make the solid non-manifold.
    Box fin = MakeBox(m, 0, 1, 1, 1, 1, 2, false, {0, 1, 2, 3, 5});
    unsigned instance = m.Instance(m.Subfigure("QX NMT Shell", {m.Shell(Agreeing(fin.faces))}));
    // The definition mixes its members: the cube directly as a solid, the fin through an instance
    // of its own nested subfigure.
    unsigned definition = m.Subfigure("QX NMT Brep", {solid, instance});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> first;
    ASSERT_EQ(1000, in.Run(definition, &QxSpxIgesProcessor::Process308, first));
    ASSERT_EQ(10, first->GetMajorType());

    RoundTrip trip;
    ASSERT_EQ(1000, trip.Write(first.get()));
    // The creator places the named definition with a singular instance.
    EXPECT_EQ(408, trip.written.file.GetDirectory(trip.top).entityType);
    QxStdAutoPtr<QxSpxObject> second;
    ASSERT_EQ(1000, trip.Read(second));
    ASSERT_EQ(10, second->GetMajorType());
    QxSpxNMTBrep const* nmt = static_cast<QxSpxNMTBrep const*>(second.get());
    ASSERT_EQ(1u, nmt->GetBreps().size());
    ASSERT_EQ(1u, nmt->GetNMTShells().size());
    EXPECT_TRUE(nmt->GetNMTShells()[0].second);
    EXPECT_EQ(1u, nmt->GetNMTShells()[0].first->CountFaces());
    EXPECT_EQ(6u, nmt->GetBreps()[0]->CountFaces());
    // The solid's components cover both parts: 6 cube faces + 1 fin face = 7.
    EXPECT_EQ(7u, nmt->GetComponents().GetNumberFaces());
}

} // namespace
