// The SAT surface definitions and surface records.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Header;
using sattest::ReadText;
using sattest::WriteText;

TEST(QxSatSurface, RecordsReadAndWriteTheirVersionedFields)
{
    // Pairs of versions show which fields were added. At 102 a sphere has only a centre and a
    // radius; at 700 it also has two directions, a sense word and ranges. The cone at 300 has no
    // number between the cosine and the sense word, while at 700 it has 2 there. Values such as
    // 2.500000000000000 are spelled out because the output is compared literally.
    struct Case {
        int version;
        char const* record;
        QxSatTypeTag tag;
    } const cases[] = {
        {103, "plane-surface $-1 0 0 1 0 0 1 1 0 0 forward_v #", QX_SAT_ENTITY_PLANE},
        {700, "plane-surface $-1 -1 $-1 0 0 1 0 0 1 1 0 0 reverse_v I I F -1 F 1 #", QX_SAT_ENTITY_PLANE},
        {102, "sphere-surface $-1 1 2 3 -4 #", QX_SAT_ENTITY_SPHERE},
        {700, "sphere-surface $-1 -1 $-1 0 0 0 2.500000000000000 1 0 0 0 0 1 forward_v I I I I #",
         QX_SAT_ENTITY_SPHERE},
        {700, "torus-surface $-1 -1 $-1 0 0 0 0 0 1 10 2 1 0 0 forward_v I I I I #", QX_SAT_ENTITY_TORUS},
        {300, "cone-surface $-1 0 0 0 0 0 1 1 0 0 1 I I 0 1 forward I I I I #", QX_SAT_ENTITY_CONE},
        {700, "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0.7071067811865476 0.7071067811865476 2 reversed "
              "I I I I #",
         QX_SAT_ENTITY_CONE},
        {700, "spline-surface $-1 -1 $-1 forward { testsur 1 2 } I I I I #", QX_SAT_ENTITY_SPLINE},
        {700, "surface $-1 -1 $-1 #", QX_SAT_ENTITY_SURFACE},
    };
    for (Case const& c : cases)
        sattest::ExpectRewrittenAsRead(c.version, std::string("-0 ") + c.record + "\n", c.tag);
}

TEST(QxSatSurface, VersionRulesAndDefaults)
{
    // An old plane cannot be read: the record becomes an empty slot.
    QxSatFile old;
    // Version 103 is accepted in the test above, so this is the last version at which a plane is
    // refused. The file still returns 1000, which means a caller has to check the entity's type or
    // use a typed Get to notice the loss.
    ASSERT_EQ(1000, ReadText(Header(102) + "plane-surface $-1 0 0 0 0 0 1 #\nEnd-of-ACIS-data\n", old));
    EXPECT_EQ(QX_SAT_ENTITY_BASE, old.GetEntity(0)->GetType());

    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(300) + "cone-surface $-1 0 0 0 0 0 1 1 0 0 1 I I 0 1 forward I I I I #\n"
                                           "sphere-surface $-1 0 0 0 -2 0 0 1 0 0 1 reversed_v I I I I #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxSatEntityCone* cone = QxSatEntityCone::Get(file, 0);
    ASSERT_NE(nullptr, cone);
    // The record at 300 has no scale field, so this 1.0 was not read from the text.
    EXPECT_EQ(1.0, cone->m_surface.m_uScale);
    EXPECT_EQ(1.0, cone->m_surface.m_baseEllipse.m_majorAxis.x);
    QxSatEntitySphere* sphere = QxSatEntitySphere::Get(file, 1);
    ASSERT_NE(nullptr, sphere);
    // The minus sign of the radius is kept, not dropped or turned into a sense.
    EXPECT_EQ(-2.0, sphere->m_surface.m_radius);
    // This record spells the word reversed_v, while the plane record above uses reverse_v;
    // reversed_v must be understood as well.
    EXPECT_TRUE(sphere->m_surface.m_reverseV);
    // A sphere record is not itself a sphere definition but holds one in m_surface, so the
    // definition's Get refuses it. The Get of the general surface record accepts it.
    EXPECT_EQ(nullptr, QxSatSurfaceSphere::Get(file, 1));
    EXPECT_NE(nullptr, QxSatEntitySurface::Get(file, 1));

    // The cone written at 400 gains its scale between the cosine and the sense word.
    qxtest::TextSink sink;
    {
        QxSatStandardASCIIOutput out;
        out.AttachOutput(sink);
        out.SetVersion(400);
        ASSERT_EQ(1000, cone->m_surface.Write(out));
    }
    EXPECT_EQ("0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I ", sink.text);

    // The sense words of the cone are not those of the sphere.
    QxSatFile wrong;
    ASSERT_EQ(1000, ReadText(Header(700) + "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 reverse_v I I I I #\n"
                                           "End-of-ACIS-data\n",
                             wrong));
    EXPECT_EQ(QX_SAT_ENTITY_BASE, wrong.GetEntity(0)->GetType());
}

TEST(QxSatSurface, LowerSurfacesByTypeWord)
{
    // A tag of -1 means that no surface object is expected. That is so for null_surface, which
    // succeeds, and for the two failing words, so the status has to be checked too. plane-surface
    // names a record and is not a type word for a surface inside another object.
    struct Case {
        char const* text;
        long status;
        int tag;
    } const cases[] = {
        {"null_surface ", 1000, -1},
        {"plane 0 0 0 0 0 1 1 0 0 forward_v I I I I ", 1000, QX_SAT_SURFACE_PLANE},
        {"torus 0 0 0 0 0 1 3 1 1 0 0 forward_v I I I I ", 1000, QX_SAT_SURFACE_TORUS},
        {"null_plane ", 1001, -1},
        {"plane-surface ", 1001, -1},
    };
    for (Case const& c : cases) {
        qxtest::MemoryInput source{std::string(c.text)};
        // The input is given the address of this table, so the table is declared first and
        // outlives it.
        QxSatSubtypeData table;
        QxSatStandardASCIIInput input;
        input.AttachInput(source);
        input.SetVersion(700);
        input.SetSubtypeData(&table);
        QxSatSurfaceBase* surface = nullptr;
        EXPECT_EQ(c.status, input.ReadSurface(surface)) << c.text;
        std::unique_ptr<QxSatSurfaceBase> owned(surface);
        EXPECT_EQ(c.tag, surface ? static_cast<int>(surface->GetType()) : -1) << c.text;
        if (c.status != 1000)
            continue;
        qxtest::TextSink sink;
        {
            QxSatStandardASCIIOutput out;
            out.AttachOutput(sink);
            out.SetVersion(700);
            // For null_surface the pointer passed here is null, and WriteSurface must turn it back
            // into the word null_surface.
            ASSERT_EQ(1000, out.WriteSurface(surface));
        }
        EXPECT_EQ(c.text, sink.text);
    }
}

TEST(QxSatSurface, CopiesShareTheSubtypeAndNothingElse)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) + "spline-surface $-1 -1 $-1 forward { testsur 1 } I I I I #\n"
                                           "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxSatEntityBase* copy = nullptr;
    ASSERT_EQ(1000, file.GetEntity(0)->MakeCopy(copy));
    std::unique_ptr<QxSatEntityBase> owned(copy);
    // The pointers are compared, not the contents: the copied record refers to the very same
    // subtype.
    EXPECT_EQ(QxSatEntitySpline::Get(file, 0)->m_surface.m_subtype,
              static_cast<QxSatEntitySpline*>(copy)->m_surface.m_subtype);
    QxSatEntityBase* coneCopy = nullptr;
    ASSERT_EQ(1000, file.GetEntity(1)->MakeCopy(coneCopy));
    std::unique_ptr<QxSatEntityBase> ownedCone(coneCopy);
    // Changing the copy and then reading 1.0 from the file's own cone shows that the ellipse is
    // held by value in each record.
    static_cast<QxSatEntityCone*>(coneCopy)->m_surface.m_baseEllipse.m_radiusRatio = 0.5;
    EXPECT_EQ(1.0, QxSatEntityCone::Get(file, 1)->m_surface.m_baseEllipse.m_radiusRatio);

    QxSatEntityTorus torus;
    QxSatSurfaceCone cone;
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        // The registry gives 90 for torus-surface, 86 for surface and 72 for geomentity, so a
        // torus record can be cast up that line and to 71. It does not accept 68, the tag of the
        // torus definition: records and definitions are separate families, and the cone definition
        // likewise accepts 69 and 65 but not its record's tag 89.
        EXPECT_EQ(tag == 90 || tag == 86 || tag == 72 || tag == 71, torus.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 69 || tag == 65, cone.CanSafelyCastToType(t)) << tag;
    }
}
