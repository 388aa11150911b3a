// The SAT name registries: every registered name makes its own class.

#include "SatTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Each name made by the lookup, with its tag and its type name checked.
template <class Root>
void ExpectRegistered(long (QxSatAIFactories::*lookup)(QxStdString const&, Root*&),
                      std::vector<std::pair<char const*, int>> const& names)
{
    // The lookup is passed as a pointer to member, and Root is deduced from it, so one helper
    // covers the lookups of all the class families. An ASSERT in here leaves the helper only: the
    // rest of that table is skipped, but the calls for the other tables still run.
    QxSatAIFactories factories;
    for (auto const& entry : names) {
        // Starting from null each time lets the check below catch a lookup that returns 1000
        // without making an object.
        Root* made = nullptr;
        ASSERT_EQ(1000, (factories.*lookup)(entry.first, made)) << entry.first;
        // Ownership is taken before the remaining checks, so the object is freed even when an
        // ASSERT returns early.
        std::unique_ptr<Root> owned(made);
        ASSERT_NE(nullptr, made) << entry.first;
        EXPECT_EQ(entry.second, static_cast<int>(made->GetType())) << entry.first;
        // The class must report the full name it was looked up by, such as plane-surface with its
        // tail, since this is compared as a whole string.
        EXPECT_STREQ(entry.first, made->GetTypeName());
        EXPECT_TRUE(made->CanSafelyCastToType(made->GetType()));
    }
}

} // namespace

TEST(QxSatRegistry, EveryNameMakesItsClass)
{
    std::vector<std::pair<char const*, int>> entities;
    // The order matters, because a name's tag is 72 plus its position. For example, geomentity at
    // 0 has 72, surface at 14 has 86, torus-surface at 18 has 90 and the last name at 45 has 117.
    // A name inserted in the middle shifts the expected tag of all that follow.
    char const* const entityNames[] = {
        "geomentity", "transform", "body", "lump", "wire", "shell", "face", "loop", "coedge", "tcoedge-coedge",
        "edge", "tedge-edge", "vertex", "point", "surface", "plane-surface", "sphere-surface", "cone-surface",
        "torus-surface", "spline-surface", "curve", "straight-curve", "ellipse-curve", "intcurve-curve", "pcurve",
        "attrib", "st-attrib", "rgb_color-st-attrib", "display_attribute-st-attrib", "attrib_gssl_iges-attrib",
        "attrib_gssl_iges_color-attrib_gssl_iges-attrib", "attrib_gssl_iges_layer-attrib_gssl_iges-attrib",
        "klx-attrib", "colour-klx-attrib", "sg-attrib", "sti_colour_lwattr-sg-attrib", "quorvex-attrib",
        "comment-quorvex-attrib", "face_number-quorvex-attrib", "adesk-attrib", "color-adesk-attrib",
        "truecolor-adesk-attrib", "gen-attrib", "name_attrib-gen-attrib", "string_attrib-name_attrib-gen-attrib",
        "integer_attrib-name_attrib-gen-attrib"};
    // The bound is written out by hand and must equal the length of the array: a larger one reads
    // past its end, a smaller one leaves the last names unchecked.
    for (int i = 0; i < 46; ++i)
        entities.push_back({entityNames[i], 72 + i});
    ExpectRegistered(&QxSatAIFactories::CreateEntityObjectFromName, entities);

    std::vector<std::pair<char const*, int>> subtypes;
    // The same scheme starting at 22: spl_sur at position 12 has 34, rotsur at 14 has 36, and
    // lawsur at 33 has 55. The order and the bound of 34 must be kept in step with the tags.
    char const* const subtypeNames[] = {
        "int_cur", "exactcur", "offsetintcur", "surfintcur", "blndsprngcur", "parcur", "bldcur", "surfcur",
        "offintcur", "projcur", "lawintcur", "offsurfintcur", "spl_sur", "exactsur", "rotsur", "offsur", "rulesur",
        "sumsur", "sweepsur", "tubesur", "netsur", "pipesur", "skinsur", "blendsur", "rbblnsur", "varblendsur",
        "srfsrfblndsur", "vertexblendsur", "offsetvbsur", "tapersur", "edgetapersur", "swepttapersur", "orthosur",
        "lawsur"};
    for (int i = 0; i < 34; ++i)
        subtypes.push_back({subtypeNames[i], 22 + i});
    // These three tags lie outside the run that ends at 55, with the curve tags 57 to 60 in
    // between, so they are added one by one.
    subtypes.push_back({"par_cur_abstract_base", 61});
    subtypes.push_back({"exppc", 62});
    subtypes.push_back({"imppc", 63});
    ExpectRegistered(&QxSatAIFactories::CreateSubtypeObjectFromName, subtypes);

    ExpectRegistered(&QxSatAIFactories::CreateCurveObjectFromName,
                     {{"straight", 57}, {"ellipse", 58}, {"intcurve", 59}, {"degenerate_curve", 60}});
    ExpectRegistered(&QxSatAIFactories::CreateSurfaceObjectFromName,
                     {{"plane", 66}, {"sphere", 67}, {"torus", 68}, {"cone", 69}, {"spline", 70}});
    ExpectRegistered(&QxSatAIFactories::CreateBlendSupportObjectFromName,
                     {{"blendsupsur", 10}, {"blendsupcur", 11}, {"blendsupzro", 12}});
    // Names are unique within one lookup only. Here plane has tag 19 and pcurve 18, while the
    // surface lookup gives plane 66 and the entity lookup gives pcurve 96, so the tables cannot be
    // merged.
    ExpectRegistered(&QxSatAIFactories::CreateBoundaryGeomObjectFromName,
                     {{"circle", 17}, {"pcurve", 18}, {"plane", 19}, {"deg", 20}});
    ExpectRegistered(&QxSatAIFactories::CreateVarRadiusObjectFromName,
                     {{"fixed_width", 3}, {"functional", 4}, {"two_ends", 5}, {"elliptical", 6}});
}

TEST(QxSatRegistry, RootNamesAreNotRegistered)
{
    QxSatAIFactories factories;
    QxSatEntityBase* entity = nullptr;
    // For entities and subtypes the root name is not an error: the lookup succeeds and makes an
    // object of the unknown kind. The curve, radius, pcurve, boundary and blend support lookups
    // below return 1001 instead.
    ASSERT_EQ(1000, factories.CreateEntityObjectFromName("entity", entity));
    std::unique_ptr<QxSatEntityBase> ownedEntity(entity);
    EXPECT_EQ(QX_SAT_ENTITY_UNKNOWN, entity->GetType());
    QxSatSubtype* subtype = nullptr;
    ASSERT_EQ(1000, factories.CreateSubtypeObjectFromName("internal_subtype_base", subtype));
    std::unique_ptr<QxSatSubtype> ownedSubtype(subtype);
    EXPECT_EQ(QX_SAT_SUBTYPE_UNKNOWN, subtype->GetType());
    QxSatCurveBase* curve = nullptr;
    EXPECT_EQ(1001, factories.CreateCurveObjectFromName("lower-curve-base", curve));
    QxSatSurfaceBase* surface = nullptr;
    // null_surface is a valid word for having no surface, so the lookup returns 1000 with a null
    // pointer. Callers must test the pointer as well as the status.
    EXPECT_EQ(1000, factories.CreateSurfaceObjectFromName("null_surface", surface));
    EXPECT_EQ(nullptr, surface);
    // The null form is not a general prefix; null_plane is refused.
    EXPECT_EQ(1001, factories.CreateSurfaceObjectFromName("null_plane", surface));
    QxSatVarRadius* radius = nullptr;
    EXPECT_EQ(1001, factories.CreateVarRadiusObjectFromName("var_radius", radius));
    QxSatPcurveBase* pcurve = nullptr;
    EXPECT_EQ(1001, factories.CreatePcurveObjectFromName("lower-pcurve", pcurve));
    QxSatBoundaryGeomBase* boundary = nullptr;
    EXPECT_EQ(1001, factories.CreateBoundaryGeomObjectFromName("boundary_geom", boundary));
    QxSatBlendSupportBase* support = nullptr;
    EXPECT_EQ(1001, factories.CreateBlendSupportObjectFromName("qx-blendsup", support));
    // The longest registered tail after a "-" is the known part.
    ASSERT_EQ(1000, factories.CreateEntityObjectFromName("abc-tcoedge-coedge", entity));
    std::unique_ptr<QxSatEntityBase> wrapped(entity);
    ASSERT_EQ(QX_SAT_ENTITY_UNKNOWN, entity->GetType());
    // The tag was asserted just above, so the cast to the unknown entity is valid. The recognised
    // tail is kept as a separate object inside it.
    EXPECT_EQ(QX_SAT_ENTITY_TCOEDGE, static_cast<QxSatEntityUnknown*>(entity)->m_knownPart->GetType());
}
