/*
 * Turns a tree of node values into indented text, walking it depth first with its own stack of
 * nodes and depths instead of recursion.
 */
#include "datamodel/SeriesHeritageText.h"

#include <utility>
#include <vector>

namespace pallix {

std::string DescribeTree(const CNAryNode& root) {
    std::string out;
    std::vector<std::pair<const CNAryNode*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        const CSeriesHeritageData& v = node->GetValue();
        out.append(2 * depth, ' ');
        out += v.GetText();
        out += "  [category " + std::to_string(v.GetCategory()) + ", code " +
               std::to_string(v.GetItemCode()) + ", level " + std::to_string(v.GetLevel()) +
               ", type " + std::to_string(v.GetType()) + "]\n";
        // Pushed last to first, so that the first child is popped next and the lines keep the
        // tree's order.
        for (std::size_t i = node->GetChildCount(); i-- > 0;)
            stack.emplace_back(&node->GetChild(i), depth + 1);
    }
    return out;
}

}  // namespace pallix
