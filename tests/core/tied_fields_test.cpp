// tiedFields finds every field of a struct by itself, a nested struct counting as one field.
#include "core/tied_fields.h"

#include <gtest/gtest.h>

namespace {

// Needs its own operator==, because comparing two ties of Outer compares their Inner elements with
// ==.
struct Inner {
    int first = 1;
    bool second = true;

    bool operator==(const Inner& other) const { return tiedFields(*this) == tiedFields(other); }
};

struct Outer {
    long wide = 0;
    bool flag = false;
    Inner inner;
    int last = 3;

    bool operator==(const Outer& other) const { return tiedFields(*this) == tiedFields(other); }
};

TEST(TiedFields, TiesEveryFieldInItsOrder) {
    const Outer value{7, true, {2, false}, 9};
    const auto tied = tiedFields(value);
    // Flattening Inner into its two fields would give 5 here.
    static_assert(std::tuple_size<decltype(tied)>::value == 4, "a nested struct is one field");
    EXPECT_EQ(std::get<0>(tied), 7);
    EXPECT_TRUE(std::get<1>(tied));
    EXPECT_EQ(std::get<2>(tied).first, 2);
    EXPECT_EQ(std::get<3>(tied), 9);
    // Equal addresses show that the tie refers to the fields themselves and holds no copies.
    EXPECT_EQ(&std::get<3>(tied), &value.last);
}

TEST(TiedFields, ComparesEveryField) {
    const Outer base;
    // Each entry differs from the defaults in one field, so a field left out of the tie would make
    // its entry compare equal.
    Outer changed[4];
    changed[0].wide = 1;
    changed[1].flag = true;
    changed[2].inner.second = false;
    changed[3].last = 4;
    for (const Outer& other : changed) EXPECT_FALSE(other == base);
    EXPECT_TRUE(Outer() == base);
}

}  // namespace
