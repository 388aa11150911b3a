// A face its shell uses against its surface (OF 0), in a file whose faces
// carry their orientation in their surfaces: read and written back, it goes
// out as the file had it, on its surface with its loop, the loop's
// parameter-space curves and the shell's OF 0, and a kernel user sees it
// turned the same way in both files.

#include "QxKalyxIges.h"
#include "iges_brep_in/BrepTestSupport.h"
#include "support/IgesRewrite.h"
#include "support/IgesRoundTrip.h"
#include "support/KeepLogger.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using brepin::Model;

// The square sheet used reversed, in a file whose faces carry their
// orientation in their surfaces.
std::string SheetUsedReversed()
{
    Model m;
    m.file.GetGlobalSection().SetDefaults();
    m.file.GetGlobalSection().resolution = 1e-6;
    m.SetSystem("Writer", "Any 1.0");
    brepin::SquareSheet(m, 0);
    std::string text;
    EXPECT_EQ(1000, igesroundtrip::Write(m.file, text));
    return text;
}

// What a file says of the face: its entity types counted, per loop use
// TYPE, index, OF and K, and the shell's OF flags.
struct Census {
    std::map<int, int> types;
    std::vector<int> loopUses;
    std::vector<int> shellFlags;
};

Census Take(std::string const& text)
{
    Census census;
    QxIgesFile model;
    EXPECT_EQ(1000, igesroundtrip::Read(text.data(), text.size(), model));
    for (QxIgesFile::DirectoryPair const* d = model.BeginDirectory(); d != model.EndDirectory(); ++d) {
        int const type = d->second->entityType;
        ++census.types[type];
        if ((type != 508 && type != 514) || !model.ParametersPresent(d->first))
            continue;
        QxFFDIterator it(model.GetParameters(d->first));
        auto next = [&]() {
            int const value = it.GetInteger(-1);
            it++;
            return value;
        };
        next();
        int const count = next();
        for (int k = 0; k < count; ++k) {
            if (type == 514) {
                next();
                census.shellFlags.push_back(next());
                continue;
            }
            int const use = next();
            next();
            int const index = next();
            int const of = next();
            int const curves = next();
            census.loopUses.insert(census.loopUses.end(), {use, index, of, curves});
            it += 2 * curves;
        }
    }
    return census;
}

std::string TemporaryFile(std::string const& text)
{
    char name[] = "/tmp/igesreversedXXXXXX";
    int const fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        close(fd);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// The face's normal as the shell's first use of it faces, at the middle of
// its domain, as the kernel has it from the file.
GkVector3d KernelNormal(std::string const& text)
{
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger logger;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(context);
    std::string const name = TemporaryFile(text);
    EXPECT_EQ(1000, QxKalyxIgesRead(context, name.c_str(), logger, options, header, nullptr, nullptr, nullptr,
                                    &breps, nullptr, nullptr));
    std::remove(name.c_str());
    GkVector3d normal(0, 0, 0);
    EXPECT_EQ(1ul, breps.GetSize());
    if (breps.GetSize() >= 1) {
        GkTA<GkShell*> shells(context);
        breps[0]->GetShells(shells);
        GkTA<GkFaceuse*> uses(context);
        if (shells.GetSize() >= 1 && shells[0]->GetFaceuses(uses) == 1000 && uses.GetSize() >= 1) {
            GkFace const* face = uses[0]->GetFace();
            GkExtent2d const domain = face->GetUVDomain();
            GkVector2d const middle = (domain.GetMin() + domain.GetMax()) * 0.5;
            EXPECT_EQ(1000, face->GetSurface()->EvaluateNormal(middle, 0, 0, normal));
            // 1 is the side the surface normal points to.
            if (uses[0]->GetOrientation() != 1)
                normal = -normal;
        } else {
            ADD_FAILURE() << "no face use";
        }
    }
    for (unsigned long k = 0; k < breps.GetSize(); ++k)
        delete breps[k];
    return normal;
}

TEST(IgesReversedFace, IsWrittenBackAsTheFileHadIt)
{
    std::string const original = SheetUsedReversed();
    igesrewrite::Collector first;
    ASSERT_EQ(1000, igesrewrite::ReadText(original, first));
    ASSERT_EQ(1u, first.counts.breps);
    igesrewrite::Written const once = igesrewrite::Write(first, "rewrite.igs");
    ASSERT_EQ(1000, once.status);
    EXPECT_TRUE(once.refused.empty());

    // The sheet goes out inside a subfigure of open shells; its own entities
    // are those of the file.
    Census const before = Take(original);
    Census after = Take(once.text);
    EXPECT_EQ(4, before.types.at(126));
    EXPECT_EQ(1, after.types[308]);
    EXPECT_EQ(1, after.types[408]);
    after.types.erase(308);
    after.types.erase(408);
    EXPECT_EQ(before.types, after.types);
    EXPECT_EQ(std::vector<int>({0, 1, 1, 1, 0, 2, 1, 1, 0, 3, 1, 1, 0, 4, 1, 1}), after.loopUses);
    EXPECT_EQ(std::vector<int>({0}), after.shellFlags);

    // Read back, each use's parameter-space line runs along its side.
    igesrewrite::Collector second;
    ASSERT_EQ(1000, igesrewrite::ReadText(once.text, second));
    ASSERT_EQ(1u, second.top.size());
    QxSpxBrep const* brep = dynamic_cast<QxSpxBrep const*>(second.top[0].get());
    ASSERT_NE(nullptr, brep);
    QxSpxSolidComponents const& store = brep->GetComponents();
    ASSERT_EQ(1u, store.GetNumberFaces());
    QxSpxSolidFace const* face = store.GetFace(0);
    ASSERT_EQ(1u, face->p_loops.size());
    QxSpxSolidLoop const* loop = store.GetLoop(face->p_loops[0]);
    ASSERT_EQ(4u, loop->p_edge_uses.size());
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QxStdVector<QxSpxCurve*> const& curves = loop->p_edge_uses[k]->p_parameter_curves;
        ASSERT_EQ(1u, curves.size());
        point start, end;
        ASSERT_EQ(1000, curves[0]->GetEndPoints(start, end));
        EXPECT_NEAR(brepin::SquareCorners[k][0], start.x, 1e-12);
        EXPECT_NEAR(brepin::SquareCorners[k][1], start.y, 1e-12);
        EXPECT_NEAR(brepin::SquareCorners[(k + 1) % 4][0], end.x, 1e-12);
        EXPECT_NEAR(brepin::SquareCorners[(k + 1) % 4][1], end.y, 1e-12);
    }

    GkVector3d const seen = KernelNormal(original);
    GkVector3d const seenAgain = KernelNormal(once.text);
    EXPECT_NEAR(-1.0, seen.z, 1e-12);
    EXPECT_NEAR(seen.x, seenAgain.x, 1e-12);
    EXPECT_NEAR(seen.y, seenAgain.y, 1e-12);
    EXPECT_NEAR(seen.z, seenAgain.z, 1e-12);
}

} // namespace
