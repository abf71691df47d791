// Compares a text with a golden file under tests/golden. With PALLIX_UPDATE_GOLDEN=1
// in the environment the file is written instead, to be reviewed before committing.
#pragma once

#include <string>

namespace pallix::test {

// Empty when equal; otherwise a description of the first difference.
std::string CompareWithGolden(const std::string& name, const std::string& actual);

}  // namespace pallix::test
