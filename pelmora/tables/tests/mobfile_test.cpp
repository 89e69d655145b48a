// One line of the contact snapshot read back into a fresh contact row.

#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_mobfile.h"
#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <vector>

using adodb::Recordset;

namespace {

using Fields = Allgemein::ContactSnapshot;

// A snapshot of one line of these fields, the rest empty.
Fields line(const std::vector<QString>& values)
{
    QString text;
    // Runs over the full field count whatever was passed, so the line has all its tabs: {"5.vcf"}
    // becomes the name followed by kFields - 1 tabs. Values beyond that count are dropped.
    for (int i = 0; i < Fields::kFields; ++i) {
        if (i > 0)
            text += u'\t';
        if (size_t(i) < values.size())
            text += values[size_t(i)];
    }
    bool whole = false;
    auto snapshot = Fields::read(text + QStringLiteral("\r\n"), false, &whole);
    // An ASSERT macro cannot stand here, because it returns without a value and this function has
    // to return one.
    EXPECT_TRUE(snapshot && whole);
    return *snapshot;
}

} // namespace

TEST(MobFileLine, FillsTheRowFromTheNonEmptyFields)
{
    // Each case lists only the fields it cares about. In "every field" the third and fourth values
    // are "0", yet Mobile is expected as True and PIM keeps its earlier True: neither follows
    // those values.
    struct Case {
        const char* name;
        Fields fields;
        bool pimBefore;
        std::vector<std::pair<const char*, QString>> expected; // field -> text
    } cases[] = {
        {"only the file name",
         line({"5.vcf"}),
         false,
         {{"MobileID", "5.vcf"}, {"Mobile", "True"}, {"EntryType", "3"}, {"UID", ""}, {"LastName", ""},
          {"Categories", "False"}, {"PIM", "False"}}},
        {"every field",
         line({"7.vcf", "uid", "0", "0", "Ode", "Ann", "Co", "1", "St", "Z", "C", "1", "2", "3", "4", "e@x",
               "DE", "u.rl"}),
         true,
         {{"MobileID", "7.vcf"}, {"UID", "uid"}, {"Mobile", "True"}, {"PIM", "True"}, {"LastName", "Ode"},
          {"FirstName", "Ann"}, {"Company", "Co"}, {"Phone", "1"}, {"Street", "St"}, {"ZipCode", "Z"},
          {"City", "C"}, {"Categories", "True"}, {"PhoneWork", "2"}, {"PhoneMobile", "3"}, {"Fax", "4"},
          {"eMail", "e@x"}, {"Country", "DE"}, {"URL", "u.rl"}}},
        {"categories x", line({"1", "", "", "", "", "", "", "", "", "", "", "x"}), false,
         {{"Categories", "True"}}},
        {"categories 0", line({"1", "", "", "", "", "", "", "", "", "", "", "0"}), false,
         {{"Categories", "False"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recordset card;
        PLMADODB::vCardInitRS(card);
        PLMADODB::vCardCreateNewRecord(card);
        card.Fields("PIM").setValue(c.pimBefore);
        // A new row already has False here. Without this line the case would pass even if the "0"
        // were ignored.
        if (QString(c.name) == "categories 0")
            card.Fields("Categories").setValue(true);
        int16_t index = 0;
        vCard::vCardFromMobFileLine(card, c.fields, index);
        EXPECT_EQ(card.EditMode(), adodb::adEditAdd); // not committed
        // Values are compared as text, so a flag reads "True" or "False" and a number like
        // EntryType reads "3".
        for (const auto& [field, text] : c.expected)
            EXPECT_EQ(card.Fields(field).Value().toString(), text) << field;
    }
}

TEST(MobFileLine, ALineOutsideTheArrayPassesTheErrorOn)
{
    Recordset card;
    PLMADODB::vCardInitRS(card);
    PLMADODB::vCardCreateNewRecord(card);
    const Fields fields = line({"1.vcf"});
    // The snapshot holds one line, so 0 is its only valid index; 1 lies just past the end and -1
    // before the start.
    for (int16_t index : {int16_t(1), int16_t(-1)}) {
        SCOPED_TRACE(index);
        try {
            vCard::vCardFromMobFileLine(card, fields, index);
            // Reached only if the call did not throw. An exception of another type is not caught
            // below and fails the test through gtest.
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, vb::err::SubscriptOutOfRange);
        }
    }
}
