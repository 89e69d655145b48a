#pragma once
// The data fields of a contact row in schema order (the row's positions 3 to
// 15, after its keys, flags and last name): their positions in this list and
// their names, for the ordinal tables of the code that walks them in order.

#include <array>
#include <cstddef>

namespace ContactData {

enum Field {
    FirstName,
    Company,
    Phone,
    Street,
    ZipCode,
    City,
    Categories,
    PhoneWork,
    PhoneMobile,
    Fax,
    EMail,
    Country,
    URL,
    kCount
};

inline constexpr std::array<const char*, kCount> kNames{"FirstName", "Company",     "Phone", "Street", "ZipCode",
                                                        "City",      "Categories",  "PhoneWork", "PhoneMobile",
                                                        "Fax",       "eMail",       "Country", "URL"};

// The names of `a`, then those of `b`.
template <std::size_t A, std::size_t B>
constexpr std::array<const char*, A + B> join(const std::array<const char*, A>& a,
                                              const std::array<const char*, B>& b)
{
    std::array<const char*, A + B> out{};
    for (std::size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

} // namespace ContactData
