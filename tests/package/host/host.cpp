// A host application as small as it gets: read an IGES file through the
// exchange library and print how many objects came out of it.
#include "QxSpxIges.h"
#include "spx.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    stacks workspace;
    N_inurbs(&workspace);
    double tolerance = 0.0;
    long points = 0, curveCount = 0, surfaceCount = 0;
    point* pointRecords = nullptr;
    curve** curves = nullptr;
    surface** surfaces = nullptr;
    int const failed = QxSpxIgesRead(argv[1], &workspace, &tolerance, &points, &pointRecords, &curveCount, &curves,
                                     &surfaceCount, &surfaces);
    std::printf("objects read: %ld\n", points + curveCount + surfaceCount);
    N_enurbs(&workspace);
    return failed;
}
