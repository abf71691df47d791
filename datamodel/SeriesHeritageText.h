// A series description as plain text, one node a line, children indented below
// their parent:
//     Logger Info: Information specific to the logger  [category 4, code 0, level 1, type 3]
//       Model: Vexo 8K Temp  [category 3, code 6, level 1, type 3]
#pragma once

#include <string>

#include "datamodel/NAryTree.h"

namespace pallix {

std::string DescribeTree(const CNAryNode& root);

}  // namespace pallix
