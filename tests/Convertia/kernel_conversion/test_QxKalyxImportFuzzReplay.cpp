// Inputs kept from fuzzing the IGES import into kernel objects, read again
// the way the fuzzer read them.
#include "IgesKernelCheck.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(KernelImportFuzzReplay, KeptInputsImportWithoutFault)
{
    std::vector<std::string> const files = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/iges_kernel_fuzz");
    ASSERT_FALSE(files.empty());
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(qxtest::IgesIntoKernelIsSound(bytes.data(), bytes.size()));
    }
}
