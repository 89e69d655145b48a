#pragma once
// The texts Find, Filter and Sort take, read into field ordinals and values.
//
// A criterion is "Field = literal": the field name may stand in [brackets];
// the literal is 'quoted' ('' for an apostrophe), #date#, or a bare word or
// number taken as written. Sort keys are "Field [ASC|DESC], ...".
// A text that does not read, or names an unknown field, raises 3001.

#include "platform/adodb/field_names.h"
#include "platform/adodb/variant.h"

#include <QString>

#include <vector>

namespace adodb {

struct Criterion {
    int field = -1;
    vb::Variant literal; // the value as written, converted to the field's type on use
    // A text field's value begins with the literal (as "LIKE 'literal*'")
    // instead of equalling it.
    bool prefix = false;
};

struct SortKey {
    int field = -1;
    // Fields whose value counts, the first that holds one, where `field`
    // holds none.
    std::vector<int> standIns;
    bool descending = false;
};

Criterion parseCriterion(const QString& text, const FieldNames& names);
std::vector<SortKey> parseSortKeys(const QString& text, const FieldNames& names);

} // namespace adodb
