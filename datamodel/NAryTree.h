// The tree that describes a series: nodes own copies of their values and their
// children, in order; the tree walks them depth-first.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "datamodel/SeriesHeritageData.h"

namespace pallix {

class CNAryNode {
  public:
    explicit CNAryNode(const CSeriesHeritageData& value);
    virtual ~CNAryNode();
    CNAryNode(const CNAryNode&) = delete;
    CNAryNode& operator=(const CNAryNode&) = delete;

    // Appends a child holding a copy of value; the node owns it.
    CNAryNode& AddChild(const CSeriesHeritageData& value);
    // This node's value against the pattern node's value (see MatchesPattern).
    bool Matches(const CNAryNode& pattern) const;

    const CSeriesHeritageData& GetValue() const { return value_; }
    CSeriesHeritageData& GetValue() { return value_; }
    std::size_t GetChildCount() const { return children_.size(); }
    const CNAryNode& GetChild(std::size_t i) const { return *children_.at(i); }
    CNAryNode& GetChild(std::size_t i) { return *children_.at(i); }

  private:
    CSeriesHeritageData value_;
    std::vector<std::unique_ptr<CNAryNode>> children_;
};

class CNAryTree {
  public:
    // A tree that owns its root.
    explicit CNAryTree(std::unique_ptr<CNAryNode> root);
    // A tree over a root owned elsewhere, which must outlive the tree.
    explicit CNAryTree(CNAryNode& root);
    CNAryTree(const CNAryTree&) = delete;
    CNAryTree& operator=(const CNAryTree&) = delete;

    // Null when the tree was given none.
    CNAryNode* GetRoot() const { return root_; }

    void StartWalk();
    // Each node before its children, children in order; null when the walk is over.
    CNAryNode* NextNode();

  private:
    std::unique_ptr<CNAryNode> owned_;
    CNAryNode* root_;
    std::vector<CNAryNode*> stack_;
};

}  // namespace pallix
