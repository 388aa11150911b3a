#include "step/test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

typedef void const* (*ViewFunction)(QxStepBase const*);

#define QX_TEST_VIEW(n, name) [](QxStepBase const* b) -> void const* { return b->Get_##name(); },
ViewFunction const kViews[247] = {QX_STEP_ENTITY_LIST(QX_TEST_VIEW)};
#undef QX_TEST_VIEW

std::string Upper(char const* name)
{
    std::string keyword = name;
    for (char& c : keyword)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return keyword;
}

int CreatedType(std::string const& keyword)
{
    QxStepBase* made = nullptr;
    if (CreateObject(QxStdString(keyword.c_str()), made) != 1000)
        return -1;
    int type = made->GetType();
    delete made;
    return type;
}

} // namespace

// Every schema type: made by its keyword, typed, viewed exactly where it casts,
// written (an unset select excepted) and read back to the same text.
TEST(QxStepEntitySweep, EveryTypeIsMadeViewedWrittenAndReadBack)
{
    // A made object holds no alternative of its select: measure_with_unit and its
    // subtypes, the source_item of the external items and the width of curve_style.
    std::set<int> const unsetSelect = {148, 149, 150, 151, 243, 244, 245, 246};
    for (int t = 0; t <= 246; ++t) {
        char const* name = QxStepEntityTypeString(t);
        ASSERT_NE(name, nullptr) << t;
        std::string const keyword = Upper(name);
        SCOPED_TRACE(keyword);
        QxStepMakeFunction make = QxStepFactoryKeywordMake(keyword.c_str(), keyword.size());
        ASSERT_NE(make, nullptr);
        EXPECT_EQ(QxStepFactoryKeywordType(keyword.c_str(), keyword.size()), t);
        QxStepBase* made = nullptr;
        ASSERT_EQ(make(made), 1000);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), t);
        EXPECT_STREQ(made->GetTypeString(), name);
        EXPECT_TRUE(made->IsType(static_cast<QxStepBaseTypes>(t)));
        EXPECT_FALSE(made->IsType(QxStepType_complex));
        // The runtime keeps its compact forms for points and directions.
        EXPECT_EQ(CreatedType(keyword), t == 12 ? 248 : t == 18 ? 249 : t);

        for (int u = 0; u <= 246; ++u)
            EXPECT_EQ(kViews[u](made) != nullptr, made->CanSafelyCastToType(static_cast<QxStepBaseTypes>(u)))
                << "view " << u;
        EXPECT_TRUE(made->CanSafelyCastToType(static_cast<QxStepBaseTypes>(t)));
        EXPECT_FALSE(made->CanSafelyCastToType(QxStepType_unknown));

        for (bool longForm : {true, false}) {
            std::string text;
            long status = StepWriteForm(*made, longForm, text);
            if (unsetSelect.count(t)) {
                // The select stands in the long form of all of them, and in the short
                // form of those that declare it.
                bool own = t == 148 || t == 243 || t == 244 || t == 246;
                EXPECT_EQ(status, longForm || own ? 1001 : 1000) << longForm;
                continue;
            }
            ASSERT_EQ(status, 1000) << longForm;
            QxStepBase* again = nullptr;
            ASSERT_EQ(make(again), 1000);
            bool consumed = false;
            EXPECT_EQ(StepReadForm(*again, longForm, text + ")", &consumed), 1000) << text;
            EXPECT_TRUE(consumed) << text;
            std::string text2;
            EXPECT_EQ(StepWriteForm(*again, longForm, text2), 1000);
            EXPECT_EQ(text2, text);
            delete again;
        }
        delete made;
    }
    EXPECT_EQ(QxStepEntityTypeString(247), nullptr);
    EXPECT_EQ(QxStepFactoryKeywordMake("DERIVED_UNIT", 12), nullptr);
}

// Every short name makes the type of its keyword: a typed instance for a schema
// keyword, an unknown one for the presentation keywords outside the schema.
TEST(QxStepEntitySweep, ShortNamesMakeTheTypesOfTheirKeywords)
{
    QxStdMap<QxStdString, QxStdString> shortcuts;
    ASSERT_EQ(LoadShortcuts(shortcuts), 1000);
    int typed = 0;
    for (auto const& entry : shortcuts) {
        QxFOIsOkay(entry.first);
        QxFOIsOkay(entry.second);
        std::string const shortName(entry.first.c_str(), entry.first.size());
        std::string const keyword(entry.second.c_str(), entry.second.size());
        SCOPED_TRACE(shortName + " " + keyword);
        std::string const text = shortName + "(";
        QxStepInput in;
        in.AttachMemory(text.data(), text.size());
        QxStdString read;
        ASSERT_EQ(in.ReadKeyword(read), 1000);
        QxFOIsOkay(read);
        ASSERT_EQ(std::string(read.c_str(), read.size()), keyword);
        int schemaType = QxStepFactoryKeywordType(keyword.c_str(), keyword.size());
        int type = CreatedType(keyword);
        if (schemaType < 0) {
            EXPECT_EQ(type, QxStepType_unknown);
        } else {
            EXPECT_EQ(type, schemaType == 12 ? 248 : schemaType == 18 ? 249 : schemaType);
            ++typed;
        }
    }
    EXPECT_EQ(shortcuts.size(), 149u);
    EXPECT_EQ(typed, 100);
}
