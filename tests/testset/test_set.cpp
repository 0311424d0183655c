/*
 * Builds the paths of the synthetic set's folder, zips and plain images by appending to one root,
 * the TESTSET_DIR macro.
 */
#include "tests/testset/test_set.h"

namespace quillmar {

std::string TestSetDir() { return TESTSET_DIR; }
std::string TestSetFolder() { return TestSetDir() + "/tvtest"; }
std::string TestSetZip() { return TestSetDir() + "/tvtest.zip"; }
std::string TestSetCloneZip() { return TestSetDir() + "/split/tvtest.zip"; }
std::string TestSetPlain(const std::string& region) { return TestSetDir() + "/plain/" + region + ".bin"; }

}  // namespace quillmar
