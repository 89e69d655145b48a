#pragma once
// The filter texts of Items.Find: terms `[Prop] op "value"` with the
// operators =, >=, <= (and <, >, <>), joined by " and " (any case), blanks
// around every part allowed. Values are quoted with " or '; a quote inside a
// value is taken as text unless blanks and then the end or " and [" follow
// it, so a name holding a quote does not break the filter. Dates are read
// in the user's locale (oledate::tryCDate). Text comparisons ignore case.
// Properties: Start, End, FirstName, LastName, FileAs.

#include "platform/outlook/outlook.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace outlook {

enum class FilterOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct FilterTerm {
    Prop prop = Prop::Start;
    FilterOp op = FilterOp::Equal;
    QVariant value; // a Date (double) for dates, the case-folded text for texts
    bool operator==(const FilterTerm&) const = default;
};

// The terms, or none with the reason in `error`.
std::optional<std::vector<FilterTerm>> parseFilter(const QString& filter, QString* error = nullptr);

// The term `[prop] = "name"` gives for a name property when the quotes hold
// `name` whole (it holds no quote of the kind around it): the same term,
// without a text to build and read.
FilterTerm nameEqualTerm(Prop prop, QStringView name);

} // namespace outlook
