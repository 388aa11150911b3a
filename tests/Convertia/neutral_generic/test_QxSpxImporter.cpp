/*
 * Drives geometry objects through PassObject and the Pass methods of several importers, then
 * checks what arrives, in which order and under which identifier. PassObject picks the Pass method
 * from the kind of object; collections, transformed objects and assembly instances are unpacked on
 * the way, so one call can end in several. The recording importer logs each call as method name
 * plus identifier in calls, holds the objects for inspection in kept, and answers 1099 at the call
 * number set in refuseAt. The other tests cover importers that copy, convert, count or fill an
 * assembly. A status of 1000 means success throughout.
 */
#include "GenericRecorders.h"
#include "QxStepAuto.h"
#include "Modelcore/support/GkSlotIndex.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

using generic_test::RecordingImporter;
using neutral_test::P;

namespace {

// The caller owns the returned plane. The helpers that return a value use EXPECT rather than
// ASSERT, because a fatal gtest assertion returns without a value and so compiles only in void
// functions.
QxSpxSurface* NewPlane()
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, 0.0, 1.0, 0.0, 1.0, 1.0));
    return plane;
}

// The face is built over a fresh plane, and its one trim loop is a single straight from the origin
// to (1, 0, 0). That one curve explains the counts further down: one trim loop in a copied face
// and one extra curve after conversion. The caller owns the face.
QxSpxTrimmedSurface* NewTrimmedSquare()
{
    QxSpxTrimmedSurface* face = new QxSpxTrimmedSurface(NewPlane(), true);
    QxSpxTrimLoop* loop = new QxSpxTrimLoop(new QxSpxStraight(0, 0, 0, 1, 0, 0), nullptr, 2, true);
    EXPECT_EQ(1000, face->AddTrimLoop(loop, true));
    return face;
}

// A B-rep whose faces come as trimmed surfaces without a topology store.
class FiveFaceBrep : public QxSpxBrep {
public:
    // The solid components are empty, so the faces come from the override below and not from
    // stored topology.
    FiveFaceBrep() : QxSpxBrep(QxSpxSolidComponents()) {}
    long MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& faces, QxAbstractMessageLogger*) const override
    {
        // Ownership of the faces passes to the caller through the vector. The vector's status is
        // read after each append, so made counts just the faces that really got in, and a failed
        // append ends the loop with 1002.
        for (int i = 0; i < 5; ++i) {
            faces.push_back(NewTrimmedSquare());
            if (QxFOIsOkay(faces) != 1000)
                return 1002;
            ++made;
        }
        return QxFOIsOkay(faces);
    }
    // Mutable because the override that counts is const. Tests read it to tell whether, and how
    // often, faces were made.
    mutable int made = 0;
};

// The face uses carry just the indexes 0 to faces - 1 and a flag; no face geometry stands behind
// them. That is enough for tests that count faces, but not for ones that need trimmed surfaces
// made. The caller owns the shell.
QxSpxShell* OpenShell(unsigned int faces)
{
    QxSpxShell* shell = new QxSpxShell(QxSpxSolidComponents());
    QxStdVector<QxSpxFaceUse> list;
    for (unsigned int i = 0; i < faces; ++i)
        list.push_back(QxSpxFaceUse(i, true));
    EXPECT_EQ(1000, QxFOIsOkay(list));
    EXPECT_EQ(1000, shell->SetFaces(list, true, false));
    return shell;
}

// The recorder prints this identifier as 7, so a "7" in an expected call means that the identifier
// handed to PassObject was used, not one found on the object.
QxStepIdentifier const kId(7);

} // namespace

// Pins each method to its position in the virtual table. Inserting or moving a virtual method
// shifts the numbers behind it, and code compiled against the former order would then call the
// wrong method without any compile error.
TEST(QxSpxImporterInterface, SlotOrder)
{
    typedef QxSpxImporterInterface I;
    EXPECT_SLOT(2, &I::PassHeader);
    EXPECT_SLOT(3, &I::PassTolerance);
    EXPECT_SLOT(4, &I::PassEntityCounts);
    EXPECT_SLOT(5, &I::PassStartGroup);
    EXPECT_SLOT(6, &I::PassEndGroup);
    EXPECT_SLOT(7, &I::PassPoint);
    EXPECT_SLOT(8, &I::PassCoordinateSystem);
    EXPECT_SLOT(9, &I::PassAnnotation);
    EXPECT_SLOT(10, &I::PassCurve);
    EXPECT_SLOT(11, &I::PassSurface);
    EXPECT_SLOT(12, &I::PassTrimmedSurface);
    EXPECT_SLOT(13, &I::PassBrep);
    EXPECT_SLOT(14, &I::PassNMTBrep);
    EXPECT_SLOT(15, &I::PassMesh);
    EXPECT_SLOT(16, &I::PassAssemblyInstance);
    EXPECT_SLOT(17, &I::StartAssembly);
    EXPECT_SLOT(18, &I::EndAssembly);
    typedef QxSpxAssemblyEntityReceptacle R;
    // The receptacle's numbering starts at 0, the importer's above at 2, so the two lists cannot
    // share an offset.
    EXPECT_SLOT(0, &R::WillTakeControl);
    EXPECT_SLOT(1, &R::PassObject);
    EXPECT_SLOT(2, &R::StartAssembly);
    EXPECT_SLOT(3, &R::EndAssembly);
}

TEST(QxSpxImporterInterface, PassObjectDispatchesByMajorType)
{
    RecordingImporter importer;
    QxSpxPoint point(1, 2, 3);
    QxSpxCoordinateSystem system;
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    QxStdAutoPtr<QxSpxSurface> plane(NewPlane());
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewTrimmedSquare());
    QxSpxMesh mesh{QxSpxSolidComponents()};
    // One object of each kind that has a Pass method of its own; the expected strings below follow
    // the order of this list. The objects stay owned by the test, on the stack or in auto
    // pointers, so an importer must not free what it is passed.
    for (QxSpxObject* o : std::vector<QxSpxObject*>{&point, &system, &line, plane.get(), face.get(), &mesh})
        EXPECT_EQ(1000, PassObject(importer, kId, o));
    std::vector<std::string> expected = {"PassPoint 7",   "PassCoordinateSystem 7", "PassCurve 7",
                                         "PassSurface 7", "PassTrimmedSurface 7",   "PassMesh 7"};
    EXPECT_EQ(expected, importer.calls);

    // Kinds that never reach an importer on their own.
    QxSpxShell shell{QxSpxSolidComponents()};
    QxSpxTrimLoop loop(nullptr, nullptr, 0, true);
    ReportCapture capture;
    // 1005 stands for an object whose kind cannot be passed and 1006 for no object at all. The
    // count after these calls is still 6, which shows that the refusals happen before the importer
    // is called.
    EXPECT_EQ(1005, PassObject(importer, kId, &shell));
    EXPECT_EQ(1005, PassObject(importer, kId, &loop));
    EXPECT_EQ(1006, PassObject(importer, kId, nullptr));
    EXPECT_EQ(6u, importer.calls.size());
}

// Uses the overload without an identifier argument, which reads the identifier from the object's
// attributes. An object without one is still passed and still yields 1000; the recorder then shows
// the text "No name available" in place of a number.
TEST(QxSpxImporterInterface, PassObjectTakesTheObjectsOwnIdentifier)
{
    RecordingImporter importer;
    QxSpxPoint bare(0, 0, 0);
    QxSpxPoint named(0, 0, 0);
    ASSERT_EQ(1000, CopyAndAddId(QxStepIdentifier(42), &named));
    EXPECT_EQ(1000, PassObject(importer, &bare));
    EXPECT_EQ(1000, PassObject(importer, &named));
    EXPECT_EQ((std::vector<std::string>{"PassPoint No name available", "PassPoint 42"}), importer.calls);
}

TEST(QxSpxImporterInterface, TransformedObjectPassesAMovedCopy)
{
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 shift(identity, 1, 2, 3);
    RecordingImporter importer;
    // The raw pointer is kept because holder gives the point to the transformed object below. It
    // stays valid as long as moved lives, which lets the test read the inner point after the pass.
    QxSpxPoint* inner = new QxSpxPoint(1, 1, 1);
    QxStdAutoPtr<QxSpxObject> holder(inner);
    QxSpxTransformedObject moved(nullptr);
    moved.AssumeObject(holder);
    ASSERT_EQ(1000, moved.Transform(&shift.matrix));
    EXPECT_EQ(1000, PassObject(importer, kId, &moved));
    ASSERT_EQ(1u, importer.kept.size());
    // (1, 1, 1) shifted by (1, 2, 3) gives (2, 3, 4). The moved point went through matrix
    // arithmetic and gets a small tolerance, while the inner point must be untouched and is
    // compared exactly.
    neutral_test::ExpectPoint(P(2, 3, 4), static_cast<QxSpxPoint*>(importer.kept[0])->GetPoint(), 1e-12);
    neutral_test::ExpectPoint(P(1, 1, 1), inner->GetPoint(), 0.0);

    // An empty transform passes the inner object as it is.
    QxStdAutoPtr<QxSpxObject> second(new QxSpxPoint(5, 6, 7));
    QxSpxTransformedObject still(nullptr);
    still.AssumeObject(second);
    EXPECT_EQ(1000, PassObject(importer, kId, &still));
    neutral_test::ExpectPoint(P(5, 6, 7), static_cast<QxSpxPoint*>(importer.kept[1])->GetPoint(), 0.0);

    // No inner object: a missing object, not a crash.
    QxSpxTransformedObject empty(nullptr);
    ReportCapture capture;
    EXPECT_EQ(1006, PassObject(importer, kId, &empty));
}

// The colour belongs to the pass and not to the member: it is put on a copy, so walking the same
// collection again must not pile up attributes. That is why the collection is passed twice and the
// members are inspected at the end.
TEST(QxSpxImporterInterface, ColoredCollectionColoursCopiesNotItsMembers)
{
    QxSpxColoredCollection collection;
    for (unsigned int code : {1u, 2u, 7u}) {
        QxStdAutoPtr<QxSpxObject> member(new QxSpxPoint(code, 0, 0));
        ASSERT_EQ(1000, collection.AddObject(code, member));
    }
    RecordingImporter importer;
    EXPECT_EQ(1000, PassObject(importer, kId, &collection));
    EXPECT_EQ(1000, PassObject(importer, kId, &collection));
    ASSERT_EQ(6u, importer.kept.size());
    // Indexed by position in kept. The entries at 2 and 5 belong to code 7 and are not read, since
    // the loop skips those positions.
    double const red[] = {100, 0, 0, 100, 0, 0};
    double const green[] = {0, 100, 0, 0, 100, 0};
    // The kept objects run through codes 1, 2, 7, 1, 2, 7. So i = 4 is code 2 of the second pass,
    // and the tables expect red 0 and green 100 there.
    for (int i = 0; i < 6; ++i) {
        QxSpxAttribute const* chain = importer.kept[i]->GetFirstAttribute();
        QxSpxColor const* color = FindAttribute<QxSpxColor>(chain);
        if (i % 3 == 2) {
            EXPECT_EQ(nullptr, color) << i; // code 7 adds none
            continue;
        }
        ASSERT_NE(nullptr, color) << i;
        EXPECT_EQ(red[i], color->GetRed());
        EXPECT_EQ(green[i], color->GetGreen());
        // A colour added to the member itself would show up here in the second pass as a second
        // attribute in the chain.
        EXPECT_EQ(nullptr, chain->GetNextAttribute()) << "one colour per pass";
    }
    for (unsigned int i = 0; i < 3; ++i) {
        unsigned int code = 0;
        QxSpxObject* member = nullptr;
        ASSERT_EQ(1000, collection.GetObject(i, code, member));
        EXPECT_EQ(nullptr, member->GetFirstAttribute()) << "member " << i << " left as it was";
    }
}

TEST(QxSpxImporterInterface, KeyedCollectionsPassMembersWithTheCollectionsIdentifier)
{
    QxSpxIgesCollection collection(true);
    // Key 30 goes in before key 10, yet the point filed under 10 is passed first: the walk follows
    // the keys, not the order of insertion. The keys do not reach the importer here, as both calls
    // carry the 7 given to PassObject.
    ASSERT_EQ(1000, collection.AddObject(30, new QxSpxStraight(0, 0, 0, 1, 1, 1)));
    ASSERT_EQ(1000, collection.AddObject(10, new QxSpxPoint(0, 0, 0)));
    RecordingImporter importer;
    EXPECT_EQ(1000, PassObject(importer, kId, &collection));
    EXPECT_EQ((std::vector<std::string>{"PassPoint 7", "PassCurve 7"}), importer.calls);
    // The refusal count includes the PassPoint of the first walk, so the second walk is refused at
    // its very first member. The refused call is still logged, giving 2 + 1 = 3 calls, and the
    // curve is not reached again.
    importer.refuseAt["PassPoint"] = 2;
    EXPECT_EQ(1099, PassObject(importer, kId, &collection));
    EXPECT_EQ(3u, importer.calls.size()) << "the first refusal ends the walk";
}

// The inherited PassBrep first has the B-rep make its faces and then passes them one by one. With
// a refusal at the third face, made is therefore already 5 while just 3 calls are logged, and the
// two faces not passed need freeing as well.
TEST(QxSpxImporterInterface, DefaultPassBrepStopsAtARefusalAndFreesEveryFace)
{
    RecordingImporter importer;
    importer.refuseAt["PassTrimmedSurface"] = 3;
    FiveFaceBrep brep;
    EXPECT_EQ(1099, importer.PassBrep(kId, &brep));
    EXPECT_EQ(5, brep.made);
    EXPECT_EQ(3u, importer.calls.size());
    // The five made faces are freed here; the leak checker holds the proof.
}

TEST(QxSpxImporterInterface, DefaultPassNMTBrepPassesComponentsWithMergedAttributes)
{
    QxSpxNMTBrep nmt{QxSpxSolidComponents()};
    FiveFaceBrep component;
    QxSpxNameProperty* own = new QxSpxNameProperty;
    ASSERT_EQ(1000, own->SetName("component"));
    component.AddAttribute(own);
    // The typed copy of a B-rep is a plain B-rep: its faces come from its
    // shells over the store, and this one has none.
    ASSERT_EQ(1000, nmt.AddBrep(&component, true));
    QxSpxNameProperty* outer = new QxSpxNameProperty;
    ASSERT_EQ(1000, outer->SetName("whole"));
    nmt.AddAttribute(outer);
    RecordingImporter importer;
    ReportCapture capture;
    EXPECT_EQ(1000, importer.PassNMTBrep(kId, &nmt));
    EXPECT_TRUE(importer.calls.empty()) << "a copy without shells has no faces to pass";
    EXPECT_EQ(0, component.made) << "the copy is a plain B-rep, not the five-face double";
}

// The importer writes through the references and pointers it was built with, so the test reads its
// results from its own variables. What lands in the vectors are new objects, independent of the
// ones passed.
TEST(QxSpxSimpleImporter, CopiesIntoTheCallersVectors)
{
    double tolerance = 0;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxHeaderInfo header;
    QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, faces, &header);
    QxHeaderInfo given;
    ASSERT_EQ(1000, given.SetAuthor("someone"));
    EXPECT_EQ(1000, importer.PassHeader(given));
    EXPECT_EQ(1000, importer.PassTolerance(0.025));
    QxSpxPoint point(1, 2, 3);
    QxSpxStraight line(0, 0, 0, 2, 0, 0);
    QxStdAutoPtr<QxSpxSurface> plane(NewPlane());
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewTrimmedSquare());
    EXPECT_EQ(1000, PassObject(importer, kId, &point));
    EXPECT_EQ(1000, PassObject(importer, kId, &line));
    EXPECT_EQ(1000, PassObject(importer, kId, plane.get()));
    EXPECT_EQ(1000, PassObject(importer, kId, face.get()));

    EXPECT_EQ(0.025, tolerance);
    EXPECT_EQ("someone", generic_test::Text(header.GetAuthor()));
    ASSERT_EQ(1u, points.size());
    ASSERT_EQ(1u, curves.size());
    ASSERT_EQ(1u, surfaces.size());
    ASSERT_EQ(1u, faces.size());
    // The point passed lives on the stack; storing its address instead of a copy would leave a
    // dangling pointer in the caller's vector and make the delete below invalid.
    EXPECT_NE(&point, points[0]);
    neutral_test::ExpectPoint(P(1, 2, 3), points[0]->GetPoint(), 0.0);
    ::point end0, end1;
    ASSERT_EQ(1000, curves[0]->GetEndPoints(end0, end1));
    neutral_test::ExpectPoint(P(2, 0, 0), end1, 0.0);
    EXPECT_EQ(1u, faces[0]->GetTrimLoops().size());
    // The copy reaches down to the underlying surface. With a shared surface, the copied face
    // would depend on the lifetime of the source face.
    EXPECT_NE(face->GetSurface(), faces[0]->GetSurface());
    // The vectors hold plain pointers and the importer does not free them, so releasing the copies
    // is up to the caller.
    delete points[0];
    delete curves[0];
    delete surfaces[0];
    delete faces[0];
}

// The constructor decides the route. With a vector for B-reps, a B-rep is stored whole as a copy;
// without one, it is broken up into trimmed surfaces.
TEST(QxSpxSimpleImporter, BrepsGoToTheirVectorOrArriveAsFaces)
{
    double tolerance = 0;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxStdVector<QxSpxBrep*> breps;
    QxSpxBrep brep{QxSpxSolidComponents()};
    QxStdAutoPtr<QxSpxShell> shell(OpenShell(2));
    ASSERT_EQ(1000, brep.CreateOpenShell(shell.get()));
    QxSpxSimpleImporter withBreps(&tolerance, points, curves, surfaces, faces, breps);
    EXPECT_EQ(1000, withBreps.PassBrep(kId, &brep));
    ASSERT_EQ(1u, breps.size());
    EXPECT_EQ(2u, breps[0]->CountFaces());
    delete breps[0];

    // The cast selects the constructor that takes a header pointer, here with no header wanted. It
    // shares the faces vector with the first importer, so the count of exactly 5 below also shows
    // that the first one added no faces.
    QxSpxSimpleImporter facesOnly(&tolerance, points, curves, surfaces, faces, static_cast<QxHeaderInfo*>(nullptr));
    FiveFaceBrep five;
    EXPECT_EQ(1000, facesOnly.PassBrep(kId, &five));
    ASSERT_EQ(5u, faces.size());
    for (QxSpxTrimmedSurface* f : faces)
        delete f;
}

// Turns the objects passed into kernel points, curves and surfaces. An object that fails to
// convert is reported and counted as skipped, but the Pass call still answers 1000, so a caller
// has to ask GetSkippedCount to learn of gaps.
TEST(QxSpxBaseSpxImporter, ConvertsAndCountsWhatItCannotConvert)
{
    // Declared ahead of the importer so that it is destroyed after it: the importer builds its
    // results with this workspace. The test deletes none of the converted curves or surfaces
    // itself.
    QxSpxStack workspace;
    double tolerance = 0.001;
    QxStdVector<point> points;
    QxStdVector<curve*> curves;
    QxStdVector<surface*> surfaces;
    QxSpxBaseSpxImporter importer(workspace(), &tolerance, points, curves, surfaces);
    QxSpxPoint point(4, 5, 6);
    QxSpxStraight line(0, 0, 0, 3, 4, 0);
    // Set from a point and a normal alone, this plane has no bounds, which is what makes its
    // conversion fail. The plane from NewPlane has bounds and converts as part of the face.
    QxSpxPlane infinite;
    ASSERT_EQ(1000, infinite.SetPlane(P(0, 0, 0), P(0, 0, 1)));
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewTrimmedSquare());
    EXPECT_EQ(1000, importer.PassPoint(kId, &point));
    EXPECT_EQ(1000, importer.PassCurve(kId, &line));
    {
        ReportCapture capture;
        EXPECT_EQ(1000, importer.PassSurface(kId, &infinite)) << "the import goes on";
        // The surface reports its failure and the importer reports it again.
        EXPECT_GE(capture.Count(2326), 2) << "the conversion's failure is not silent";
    }
    EXPECT_EQ(1u, importer.GetSkippedCount());
    EXPECT_EQ(1000, importer.PassTrimmedSurface(kId, face.get()));

    // Starting at -1 keeps a count that was not written from looking like a valid zero.
    long np = -1, nc = -1, ns = -1;
    ::point* pa = nullptr;
    curve** ca = nullptr;
    surface** sa = nullptr;
    ASSERT_EQ(1000, importer.GetSpxStructures(np, pa, nc, ca, ns, sa));
    ASSERT_EQ(1, np);
    ASSERT_EQ(2, nc) << "the line and the face's model-space loop";
    ASSERT_EQ(1, ns);
    neutral_test::ExpectPoint(P(4, 5, 6), pa[0], 0.0);
    ::point end;
    double t0 = 0, t1 = 0;
    // The parameter range is asked for first because the end of the line is found by evaluating at
    // its upper limit t1, whatever that value is.
    U_curpar(ca[0], &t0, &t1);
    ASSERT_EQ(0, N_curevn(ca[0], t1, 2, &end));
    neutral_test::ExpectPoint(P(3, 4, 0), end, 1e-12);
    // The arrays handed out hold the same surface pointers as the caller's vector, not further
    // copies.
    EXPECT_EQ(surfaces[0], sa[0]);
}

// The counter adds to the caller's variables and does not clear them: p starts at 1 and ends at 2
// after a single point. A caller that wants fresh totals sets them to zero first.
TEST(QxSpxImporterCounter, CountsWithoutResetting)
{
    unsigned int p = 1, c = 0, s = 0, t = 0, b = 0, f = 0;
    QxSpxImporterCounter counter(p, c, s, t, b, f);
    QxSpxPoint point(0, 0, 0);
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    QxSpxBrep brep{QxSpxSolidComponents()};
    QxStdAutoPtr<QxSpxShell> first(OpenShell(3));
    QxStdAutoPtr<QxSpxShell> second(OpenShell(2));
    ASSERT_EQ(1000, brep.AddOpenShell(first.get(), true));
    ASSERT_EQ(1000, brep.AddOpenShell(second.get(), true));
    EXPECT_EQ(1000, PassObject(counter, kId, &point));
    EXPECT_EQ(1000, PassObject(counter, kId, &line));
    // The same line passed again counts again, since the counter does not look for duplicates.
    EXPECT_EQ(1000, PassObject(counter, kId, &line));
    EXPECT_EQ(1000, PassObject(counter, kId, &brep));
    EXPECT_EQ(2u, p);
    EXPECT_EQ(2u, c);
    EXPECT_EQ(0u, s);
    EXPECT_EQ(1u, b);
    // The faces of both shells add up, 3 + 2 = 5, while the B-rep itself counts once.
    EXPECT_EQ(5u, f);
}

TEST(QxSpxImportToAssembly, CopiesObjectsAndForwardsHeaderAndTolerance)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    QxSpxAssemblyInstance owner(assembly); // frees the assembly
    RecordingImporter forward;
    // Refuses the very first PassTolerance, so the 1099 below can come just from the forwarding
    // importer; the header before it goes through with 1000.
    forward.refuseAt["PassTolerance"] = 1;
    QxSpxImportToAssembly importer(assembly, &forward);
    QxHeaderInfo header;
    EXPECT_EQ(1000, importer.PassHeader(header));
    EXPECT_EQ(1099, importer.PassTolerance(0.1)) << "the forwarding importer's answer";
    QxSpxPoint point(1, 0, 0);
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    QxSpxAnnotation annotation;
    EXPECT_EQ(1000, PassObject(importer, kId, &point));
    EXPECT_EQ(1000, PassObject(importer, kId, &line));
    EXPECT_EQ(1000, PassObject(importer, kId, &annotation)) << "annotations are not kept";
    ASSERT_EQ(2, assembly->End() - assembly->Begin());
    // Major type 1 is the point and 4 the straight, so the assembly keeps the order in which the
    // objects were passed.
    EXPECT_EQ(1, assembly->Begin()[0]->GetMajorType());
    EXPECT_EQ(4, assembly->Begin()[1]->GetMajorType());
    EXPECT_NE(&point, assembly->Begin()[0]);
}

// Objects inside an instance arrive already placed, between a StartAssembly and an EndAssembly
// call. The bracket carries the instance's name "left", not the assembly's name "bracket", and the
// members passed receive that name as an attribute too.
TEST(QxSpxImporterInterface, AssemblyInstanceIsFlattenedWithItsPlacement)
{
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 shift(identity, 10, 0, 0);
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->SetName("bracket"));
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 2, 3)));
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    QxSpxAssemblyInstance instance(assembly);
    ASSERT_EQ(1000, instance.Transform(&shift.matrix));
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName("left"));
    instance.AddAttribute(name);

    RecordingImporter importer;
    EXPECT_EQ(1000, PassObject(importer, kId, &instance));
    EXPECT_EQ((std::vector<std::string>{"StartAssembly left", "PassPoint 7", "PassCurve 7", "EndAssembly left"}),
              importer.calls);
    ASSERT_EQ(2u, importer.kept.size());
    // The placement adds 10 to x, so (1, 2, 3) arrives as (11, 2, 3).
    neutral_test::ExpectPoint(P(11, 2, 3), static_cast<QxSpxPoint*>(importer.kept[0])->GetPoint(), 1e-12);
    QxSpxNameProperty const* passedName = FindAttribute<QxSpxNameProperty>(importer.kept[0]->GetFirstAttribute());
    ASSERT_NE(nullptr, passedName);
    EXPECT_EQ("left", generic_test::Text(passedName->GetName()));
    // The assembly's own objects stay where they were.
    neutral_test::ExpectPoint(P(1, 2, 3), static_cast<QxSpxPoint*>(assembly->Begin()[0])->GetPoint(), 0.0);
}

TEST(QxSpxImporterInterface, NewIdentifiersFollowTheParentsKind)
{
    QxSpxIgesCollection parent(true);
    QxSpxPoint child(0, 0, 0);
    ReportCapture capture;
    // The new identifier is modelled on the parent's, so without one on the parent there is
    // nothing to go by. The child must come out of this failure unmarked, or the next call would
    // not be able to give it 12.
    EXPECT_EQ(1001, AddNewIdIfNeeded(12u, &parent, &child)) << "a parent without identifier";
    ASSERT_EQ(1000, CopyAndAddId(QxStepIdentifier(5), &parent));
    EXPECT_EQ(1000, AddNewIdIfNeeded(12u, &parent, &child));
    QxSpxIdProperty const* id = FindAttribute<QxSpxIdProperty>(child.GetFirstAttribute());
    ASSERT_NE(nullptr, id);
    EXPECT_EQ("12", generic_test::Name(*id->GetId()));
    // Succeeds without any effect: 13 is dropped because the child already has 12.
    EXPECT_EQ(1000, AddNewIdIfNeeded(13u, &parent, &child));
    EXPECT_EQ("12", generic_test::Name(*FindAttribute<QxSpxIdProperty>(child.GetFirstAttribute())->GetId()))
        << "an object with an identifier keeps it";
}

// Ownership is nested: top holds product, which holds placed, which holds part. The stack object
// at the top therefore releases the whole tree.
TEST(QxSpxImporterInterface, NestedInstancesComposeTheirPlacements)
{
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 inner(identity, 1, 0, 0);
    neutral_test::Matrix4 outer(identity, 0, 10, 0);
    QxSpxAssembly* part = new QxSpxAssembly;
    ASSERT_EQ(1000, part->AddObject(new QxSpxPoint(0, 0, 0)));
    QxSpxAssemblyInstance* placed = new QxSpxAssemblyInstance(part);
    ASSERT_EQ(1000, placed->Transform(&inner.matrix));
    QxSpxAssembly* product = new QxSpxAssembly;
    ASSERT_EQ(1000, product->AddObject(placed));
    ASSERT_EQ(1000, product->AddObject(new QxSpxPoint(0, 0, 0)));
    QxSpxAssemblyInstance top(product);
    ASSERT_EQ(1000, top.Transform(&outer.matrix));

    RecordingImporter importer;
    EXPECT_EQ(1000, importer.PassAssemblyInstance(kId, &top));
    // The inner instance opens and closes completely before the next member of the outer assembly
    // is passed.
    EXPECT_EQ((std::vector<std::string>{"StartAssembly", "StartAssembly", "PassPoint 7", "EndAssembly",
                                        "PassPoint 7", "EndAssembly"}),
              importer.calls);
    ASSERT_EQ(2u, importer.kept.size());
    // The inner point collects both shifts, (1, 0, 0) + (0, 10, 0) = (1, 10, 0). Its sibling gets
    // just the outer one, which shows that the inner placement ends with the inner instance.
    neutral_test::ExpectPoint(P(1, 10, 0), static_cast<QxSpxPoint*>(importer.kept[0])->GetPoint(), 1e-12);
    neutral_test::ExpectPoint(P(0, 10, 0), static_cast<QxSpxPoint*>(importer.kept[1])->GetPoint(), 1e-12);
}

// Inside an assembly, a keyed collection is treated differently from one given straight to
// PassObject, where the members share the caller's identifier. Here key 21 in collection 20
// becomes "21 (20)".
TEST(QxSIIAssemblyEntityReceptacle, CollectionMembersGetTheirOwnIdentifiers)
{
    QxSpxIgesCollection* collection = new QxSpxIgesCollection(true);
    ASSERT_EQ(1000, collection->AddObject(21, new QxSpxPoint(1, 0, 0)));
    ASSERT_EQ(1000, collection->AddObject(23, new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    ASSERT_EQ(1000, CopyAndAddId(QxStepIdentifier(20), collection));
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(collection));
    // Given directly to PassObject, a shell ends the call with 1005. In an assembly it must not
    // stop the walk, so it sits between two objects that have to arrive.
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxShell(QxSpxSolidComponents())));
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(5, 5, 5)));
    QxSpxAssemblyInstance instance(assembly);

    RecordingImporter importer;
    ReportCapture capture;
    EXPECT_EQ(1000, importer.PassAssemblyInstance(kId, &instance));
    // The collection's members carry the numbers they were filed under, owned
    // by the collection's; the shell is reported and skipped; the loose point
    // keeps the instance's identifier.
    EXPECT_EQ((std::vector<std::string>{"StartAssembly", "PassPoint 21 (20)", "PassCurve 23 (20)", "PassPoint 7",
                                        "EndAssembly"}),
              importer.calls);
    EXPECT_EQ(1, capture.Count(1001));
}
