// The first and last element of what a test saw, for checks that must not crash the whole
// test program when nothing was seen: an empty container is a failure and gives an empty
// value.
#pragma once

#include <gtest/gtest.h>

namespace pallix::test {

template <class Container>
typename Container::value_type First(const Container& seen) {
    if (seen.empty()) {
        ADD_FAILURE() << "nothing was seen";
        return {};
    }
    return seen.front();
}

template <class Container>
typename Container::value_type Last(const Container& seen) {
    if (seen.empty()) {
        ADD_FAILURE() << "nothing was seen";
        return {};
    }
    return seen.back();
}

}  // namespace pallix::test
