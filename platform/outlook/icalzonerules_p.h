#pragma once
// The rules of a VTIMEZONE's observances (STANDARD and DAYLIGHT), read
// before libical expands them into the zone's changes of offset.
//
// libical steps each rule from its observance's start to the year a
// conversion asks for, and keeps every change it meets: a rule repeating
// every second from 1601 never ends. A time zone changes its offset at
// most a few times a year, so a zone's rule is yearly, in one month, on
// given days or weekdays of it; any other is refused with its line. What
// an expansion up to a year costs (years stepped and changes kept) is then
// known before it is made.

#include <QString>

#include <cstdint>
#include <vector>

namespace outlook::detail {

struct ContentLine;

// The last year libical expands a zone's changes to; a later time takes the
// offset of the zone's last change.
inline constexpr int kLastExpandedYear = 2582;

class ZoneRules {
public:
    // Reads the observances of a VTIMEZONE's lines (BEGIN to END); false
    // with the line and the reason for a rule no time zone has.
    bool read(const std::vector<const ContentLine*>& lines, int* line, QString* why);
    // The steps of an expansion of all observances up to `year`.
    int64_t stepsUpTo(int year) const;

private:
    struct Rule {
        int from = 0;       // the observance's first year
        int until = 0;      // the rule's last year (UNTIL), or 0
        int interval = 1;   // years between steps
        int64_t count = 0;  // COUNT, or 0
        int perYear = 1;    // changes in one year at most
        // Each year stepped has a change; else the iteration may run on to
        // libical's last year.
        bool everyYear = true;
    };
    // A rule's value read into `rule` (its `from` set); false with the
    // reason for a rule no time zone has. `startMonth` and `startDay` are
    // its part's DTSTART's.
    static bool readRule(const QString& value, int startMonth, int startDay, Rule* rule, QString* why);

    std::vector<Rule> m_rules;
    int64_t m_fixed = 0; // single changes: DTSTARTs without a rule, RDATE values
};

} // namespace outlook::detail
