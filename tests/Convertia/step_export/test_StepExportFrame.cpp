#include "StepExportSupport.h"

#include "QxSpxObject.h"

#include <cstdio>

using namespace stepexport;

TEST(StepExportFrame, Dump)
{
    Export out;
    std::string text = out.Finish();
    std::printf("%s\n----\n", text.c_str());
    Export one;
    QxSpxPoint p(1, 2, 3);
    EXPECT_EQ(1000, one.creator.WritePoint(&p));
    std::printf("%s\n", one.Finish().c_str());
}
