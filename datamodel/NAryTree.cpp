/*
 * Builds the owned node tree and walks it with an explicit stack instead of recursion. StartWalk
 * puts the root on the stack, and each NextNode call takes one node off and replaces it with its
 * children.
 */
#include "datamodel/NAryTree.h"

namespace pallix {

CNAryNode::CNAryNode(const CSeriesHeritageData& value) : value_(value) {}

CNAryNode::~CNAryNode() {
    // Newest first, as they were stacked.
    while (!children_.empty()) children_.pop_back();
}

CNAryNode& CNAryNode::AddChild(const CSeriesHeritageData& value) {
    children_.push_back(std::make_unique<CNAryNode>(value));
    return *children_.back();
}

bool CNAryNode::Matches(const CNAryNode& pattern) const {
    return value_.MatchesPattern(pattern.value_);
}

CNAryTree::CNAryTree(std::unique_ptr<CNAryNode> root)
    : owned_(std::move(root)), root_(owned_.get()) {}

CNAryTree::CNAryTree(CNAryNode& root) : root_(&root) {}

void CNAryTree::StartWalk() {
    stack_.clear();
    if (root_) stack_.push_back(root_);
}

// A node's children are stacked when it is returned, so a child added to it afterwards is missed
// by this walk. Without StartWalk the stack is empty and the result null.
CNAryNode* CNAryTree::NextNode() {
    if (stack_.empty()) return nullptr;
    CNAryNode* node = stack_.back();
    stack_.pop_back();
    // Last child pushed first, so the first child comes out next.
    for (std::size_t i = node->GetChildCount(); i-- > 0;) stack_.push_back(&node->GetChild(i));
    return node;
}

}  // namespace pallix
