// Every field of a plain struct at once, for comparing two without naming their fields: the count
// of fields is how many values the struct can be brace-initialised from, and a structured binding
// of that many names ties them. So a field added to such a struct is compared without a further
// edit. It serves structs whose fields are all public, with no base class and no array field.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tied_fields_detail {

// A value of whatever type a field has; only named where nothing is evaluated.
struct AnyValue {
    template <class T>
    operator T() const;
};

template <class T, class Indices, class = void>
struct BraceInitialisable : std::false_type {};
template <class T, std::size_t... I>
struct BraceInitialisable<T, std::index_sequence<I...>,
                          std::void_t<decltype(T{(static_cast<void>(I), AnyValue{})...})>>
    : std::true_type {};

template <class T, std::size_t N = 0>
constexpr std::size_t fieldCount() {
    if constexpr (BraceInitialisable<T, std::make_index_sequence<N + 1>>::value) {
        return fieldCount<T, N + 1>();
    } else {
        return N;
    }
}

}  // namespace tied_fields_detail

// The most fields tiedFields can tie; a larger struct stops the build.
constexpr std::size_t MAX_TIED_FIELDS = 16;

// References to every field of value, in their order.
template <class T>
auto tiedFields(const T& value) {
    constexpr std::size_t count = tied_fields_detail::fieldCount<T>();
    static_assert(count >= 1 && count <= MAX_TIED_FIELDS, "tiedFields ties 1 ... 16 fields");
    if constexpr (count == 1) {
        const auto& [a] = value;
        return std::tie(a);
    } else if constexpr (count == 2) {
        const auto& [a, b] = value;
        return std::tie(a, b);
    } else if constexpr (count == 3) {
        const auto& [a, b, c] = value;
        return std::tie(a, b, c);
    } else if constexpr (count == 4) {
        const auto& [a, b, c, d] = value;
        return std::tie(a, b, c, d);
    } else if constexpr (count == 5) {
        const auto& [a, b, c, d, e] = value;
        return std::tie(a, b, c, d, e);
    } else if constexpr (count == 6) {
        const auto& [a, b, c, d, e, f] = value;
        return std::tie(a, b, c, d, e, f);
    } else if constexpr (count == 7) {
        const auto& [a, b, c, d, e, f, g] = value;
        return std::tie(a, b, c, d, e, f, g);
    } else if constexpr (count == 8) {
        const auto& [a, b, c, d, e, f, g, h] = value;
        return std::tie(a, b, c, d, e, f, g, h);
    } else if constexpr (count == 9) {
        const auto& [a, b, c, d, e, f, g, h, i] = value;
        return std::tie(a, b, c, d, e, f, g, h, i);
    } else if constexpr (count == 10) {
        const auto& [a, b, c, d, e, f, g, h, i, j] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (count == 11) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (count == 12) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l);
    } else if constexpr (count == 13) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m);
    } else if constexpr (count == 14) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, n);
    } else if constexpr (count == 15) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o);
    } else if constexpr (count == 16) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p] = value;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);
    }
}
