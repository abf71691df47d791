// Two-way map between a combo-box or radio-button index and the setting it stands for.
// Pairs are kept in key order, so a value held twice always gives the same (lowest) key.
#pragma once

#include <map>

namespace pallix {

template <class Value>
class CBiDirectionalMap {
  public:
    // Kept for the editors' sizing calls; an ordered map needs no table size.
    void InitHashTable(unsigned /*size*/) {}

    void SetAt(int key, Value value) { map_[key] = value; }
    Value& operator[](int key) { return map_[key]; }

    bool Lookup(int key, Value& value) const {
        const auto it = map_.find(key);
        if (it == map_.end()) return false;
        value = it->second;
        return true;
    }

    // The key of the first pair, in key order, whose value equals value.
    bool LookupKey(const Value& value, int& key) const {
        for (const auto& [k, v] : map_) {
            if (v == value) {
                key = k;
                return true;
            }
        }
        return false;
    }

    bool RemoveKey(int key) { return map_.erase(key) > 0; }
    void RemoveAll() { map_.clear(); }
    int GetCount() const { return static_cast<int>(map_.size()); }
    bool IsEmpty() const { return map_.empty(); }

    auto begin() const { return map_.begin(); }
    auto end() const { return map_.end(); }

  private:
    std::map<int, Value> map_;
};

}  // namespace pallix
