#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace zv {

// A set of members of an enumeration whose ordinals run from 0 to at most 63, the way the
// program keeps button sets and recognizer sets. Iteration order is ordinal order.
template <typename E>
class EnumSet {
    static_assert(std::is_enum_v<E>, "EnumSet needs an enumeration");

public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> members)
    {
        for (E m : members)
            m_bits |= bit(m);
    }

    constexpr bool contains(E m) const { return (m_bits & bit(m)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr int count() const { return __builtin_popcountll(m_bits); }
    constexpr std::uint64_t bits() const { return m_bits; }
    static constexpr EnumSet fromBits(std::uint64_t bits)
    {
        EnumSet s;
        s.m_bits = bits;
        return s;
    }

    constexpr EnumSet& insert(E m)
    {
        m_bits |= bit(m);
        return *this;
    }
    constexpr EnumSet& remove(E m)
    {
        m_bits &= ~bit(m);
        return *this;
    }

    constexpr bool operator==(const EnumSet&) const = default;
    constexpr EnumSet operator|(EnumSet o) const { return fromBits(m_bits | o.m_bits); }
    constexpr EnumSet operator&(EnumSet o) const { return fromBits(m_bits & o.m_bits); }

    // Walks the members in ordinal order.
    class Iterator {
    public:
        constexpr Iterator(std::uint64_t rest) : m_rest(rest) {}
        constexpr E operator*() const { return static_cast<E>(__builtin_ctzll(m_rest)); }
        constexpr Iterator& operator++()
        {
            m_rest &= m_rest - 1;
            return *this;
        }
        constexpr bool operator==(const Iterator&) const = default;

    private:
        std::uint64_t m_rest;
    };
    constexpr Iterator begin() const { return Iterator(m_bits); }
    constexpr Iterator end() const { return Iterator(0); }

private:
    static constexpr std::uint64_t bit(E m) { return std::uint64_t(1) << static_cast<unsigned>(m); }
    std::uint64_t m_bits = 0;
};

}  // namespace zv
