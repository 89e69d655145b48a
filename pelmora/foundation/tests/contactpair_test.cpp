#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/errors/vberror.h"

#include "platform/testsupport/testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using adodb::Recordset;
using vb::Variant;

const char* const kMerged[] = {"FirstName", "Company",     "Phone", "Street", "ZipCode", "City",
                               "PhoneWork", "PhoneMobile", "Fax",   "eMail",  "Country", "URL"};
const char* const kCopies[] = {"PIMCompany",   "PIMStreet",      "PIMCity", "PIMZipCode",
                               "PIMCountry",   "PIMeMail",       "PIMURL",  "PIMPhone",
                               "PIMPhoneWork", "PIMPhoneMobile", "PIMFax"};

// Records what the merge hands to the writers, with the row's TransferNew at that moment.
struct Writers : ContactPairWriters {
    std::vector<QString> calls;
    // The calls with the row's TransferNew, as "Mobile Anna 2".
    QStringList marked;
    void writeOutlookContact(Recordset& rs) override { record("PIM ", rs); }
    void sendPhoneContact(Recordset& rs) override { record("Mobile ", rs); }
    void record(const char* side, Recordset& rs)
    {
        calls.push_back(side + name(rs));
        marked.push_back(side + name(rs) + ' ' + rs.Fields("TransferNew").Value().toString());
    }
    void clear()
    {
        calls.clear();
        marked.clear();
    }
    static QString name(Recordset& rs) { return rs.Fields("FirstName").Value().toString(); }
};

class ContactPair : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        prog().ContactWriters = &writers;
        for (Recordset* t : {&a, &b}) {
            t->Fields().Append("LastName", adodb::adBSTR);
            for (const char* f : kMerged)
                t->Fields().Append(f, adodb::adBSTR);
            for (const char* f : kCopies)
                t->Fields().Append(f, adodb::adBSTR);
            t->Fields().Append("Categories", adodb::adBoolean);
            t->Fields().Append("EntryType", adodb::adInteger);
            t->Fields().Append("TransferNew", adodb::adInteger);
            t->Open();
        }
    }
    void TearDown() override
    {
        FreshProgram::TearDown();
    }
    // A contact with every merged field the empty text unless given.
    static void contact(Recordset& t, int entryType,
                        std::initializer_list<std::pair<const char*, Variant>> values)
    {
        t.AddNew();
        for (const char* f : kMerged)
            t.Fields(f).setValue(QString());
        t.Fields("EntryType").setValue(entryType);
        t.Fields("TransferNew").setValue(0);
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    static QString field(const Recordset& t, const char* name)
    {
        const Variant v = t.Fields(name).Value();
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    Writers writers;
    Recordset a;
    Recordset b;
};

TEST_F(ContactPair, EmptyFieldsAreFilledFromTheOtherSideOnly)
{
    contact(a, 1, {{"FirstName", "Anna"}, {"Company", "ACME"}, {"City", "Bonn"}, {"Fax", Variant::null()}});
    contact(b, 2, {{"FirstName", "Anna"}, {"City", "Köln"}, {"eMail", "anna@example.org"}, {"Fax", "55"}});
    Allgemein::vCardMergePair(a, b);

    // Filled where empty; two values that differ both stay; Null is neither
    // filled nor copied; a field empty on both sides stays empty.
    EXPECT_EQ(field(b, "Company"), "ACME");
    EXPECT_EQ(field(a, "eMail"), "anna@example.org");
    EXPECT_EQ(field(a, "City"), "Bonn");
    EXPECT_EQ(field(b, "City"), "Köln");
    EXPECT_EQ(field(a, "Fax"), "<null>");
    EXPECT_EQ(field(a, "URL"), "");
    EXPECT_EQ(field(b, "URL"), "");
    // Each row went to its own side's writer and was unmarked.
    EXPECT_EQ(writers.calls, (std::vector<QString>{"PIM Anna", "Mobile Anna"}));
    EXPECT_EQ(a.Fields("TransferNew").Value().toInt32(), 0);
    EXPECT_EQ(b.Fields("TransferNew").Value().toInt32(), 0);
    // The Outlook-only row keeps copies of its merged values.
    EXPECT_EQ(field(a, "PIMeMail"), "anna@example.org");
    EXPECT_EQ(field(a, "PIMCompany"), "ACME");
}

TEST_F(ContactPair, WhatIsWrittenFollowsSideAndMark)
{
    struct Case {
        const char* name;
        int typeA, typeB;
        int waitingA, waitingB;
        bool differ; // one field empty in A and filled in B
        std::vector<QString> calls;
    };
    const Case cases[] = {
        {"nothing to fill", 1, 2, 0, 0, false, {}},
        {"both sides row filled, not written", 3, 2, 0, 0, true, {}},
        {"row waiting already is written", 2, 1, 0, 1, false, {"PIM Bea"}},
        {"phone row filled", 2, 3, 0, 0, true, {"Mobile Anna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writers.calls.clear();
        contact(a, c.typeA, {{"FirstName", "Anna"}, {"TransferNew", c.waitingA}});
        contact(b, c.typeB, {{"FirstName", "Bea"}, {"TransferNew", c.waitingB}});
        if (c.differ)
            b.Fields("Street").setValue("Main St 1");
        Allgemein::vCardMergePair(a, b);
        EXPECT_EQ(writers.calls, c.calls);
        EXPECT_EQ(field(a, "Street"), c.differ ? "Main St 1" : "");
    }
}

// A value is filled in all the same, but a row is written only when its side
// keeps something of the value filled in: one that comes back empty would be
// written again at every sync.
TEST_F(ContactPair, ARowIsWrittenOnlyWhenItsSideKeepsTheValueFilledIn)
{
    struct Case {
        const char* field;
        const char* value;
        int side; // of the row filled
        const char* written; // the writer's call with the row's mark then; "" when not written
    };
    const Case cases[] = {
        {"City", "\\", 2, ""},                  // the phone keeps nothing of a lone backslash
        {"City", "Bonn\\", 2, "Mobile Anna 2"}, // but the rest of a value ending in one
        {"eMail", " \t ", 2, ""},               // nothing of blanks and tabs
        {"Company", "\r\n", 2, ""},             // or of a line break
        {"City", "\\", 1, "PIM Anna 1"},        // the store keeps a backslash
        {"eMail", " ", 1, ""},                  // but no blanks at the ends
        {"URL", "http://", 1, ""},              // nor a bare "http://"
        {"URL", "http://a.example", 1, "PIM Anna 1"},
        {"URL", "http://", 2, "Mobile Anna 2"}, // which the phone keeps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\" into side %3").arg(c.field, c.value).arg(c.side).toStdString());
        writers.clear();
        contact(a, c.side, {{"FirstName", "Anna"}});
        contact(b, 3, {{"FirstName", "Anna"}, {c.field, QString::fromLatin1(c.value)}});
        Allgemein::vCardMergePair(a, b);
        EXPECT_EQ(field(a, c.field), QString::fromLatin1(c.value));
        // Written while marked for its side, or never marked; unmarked after.
        EXPECT_EQ(writers.marked.join(QStringLiteral("; ")), QString::fromLatin1(c.written));
        EXPECT_EQ(a.Fields("TransferNew").Value().toInt32(), 0);
    }
}

// A row the merge marks for a side while no writers are installed is an
// error, not a change dropped without a word: the row keeps its mark and
// nothing is written.
TEST_F(ContactPair, AMarkedRowWithoutWritersIsAnError)
{
    struct Case {
        const char* name;
        int typeA;
        int typeB;
        const char* mark; // TransferNew of the row filled: its side
    };
    const Case cases[] = {
        {"store row filled", 1, 3, "1"},
        {"phone row filled", 2, 3, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().ContactWriters = nullptr;
        contact(a, c.typeA, {{"FirstName", "Anna"}});
        contact(b, c.typeB, {{"FirstName", "Anna"}, {"Street", "Main St 1"}});
        try {
            Allgemein::vCardMergePair(a, b);
            ADD_FAILURE() << "merged without a writer and without an error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, vb::err::ObjectNotSet);
        }
        EXPECT_EQ(field(a, "Street"), "Main St 1");
        EXPECT_EQ(field(a, "TransferNew"), c.mark);
    }
    // Rows with nothing to write need no writer.
    contact(a, 1, {{"FirstName", "Anna"}});
    contact(b, 2, {{"FirstName", "Anna"}});
    EXPECT_NO_THROW(Allgemein::vCardMergePair(a, b));
}

TEST_F(ContactPair, BothOutlookRowsGetTheirCopiesRefreshed)
{
    contact(a, 1, {{"FirstName", "Anna"}, {"Phone", "111"}});
    contact(b, 1, {{"FirstName", "Anna"}, {"Company", "ACME"}});
    Allgemein::vCardMergePair(a, b);
    for (const Recordset* t : {&a, &b}) {
        EXPECT_EQ(field(*t, "PIMCompany"), "ACME");
        EXPECT_EQ(field(*t, "PIMPhone"), "111");
    }
    EXPECT_EQ(writers.calls, (std::vector<QString>{"PIM Anna", "PIM Anna"}));
}

// The merge given the values its caller has just read in place gives the
// rows, marks and writes of the one that looks them up; where the reads may
// no longer stand for a row (an edit begun since, one recordset for both) it
// looks them up again.
TEST_F(ContactPair, ValuesReadInPlaceMergeAsLookedUpOnes)
{
    using Values = std::initializer_list<std::pair<const char*, Variant>>;
    struct Case {
        const char* name;
        int typeA, typeB;
        Values valuesA, valuesB;
        // Begun on b after its values were read, not saved.
        const char* editField = nullptr;
        const char* editValue = nullptr;
    };
    const Case cases[] = {
        {"equal rows",
         1,
         2,
         {{"FirstName", "Anna"}, {"Phone", "1"}},
         {{"FirstName", "Anna"}, {"Phone", "1"}}},
        {"empty, filled, differing, Null",
         1,
         2,
         {{"FirstName", "Anna"}, {"Company", "ACME"}, {"City", "Bonn"}, {"Fax", Variant::null()}},
         {{"FirstName", "Anna"}, {"City", "Köln"}, {"eMail", "anna@example.org"}, {"Fax", "55"}}},
        {"phone row filled",
         2,
         3,
         {{"FirstName", "Anna"}},
         {{"FirstName", "Anna"}, {"URL", "http://a.example"}}},
        {"both Outlook rows",
         1,
         1,
         {{"FirstName", "Anna"}, {"Phone", "111"}},
         {{"FirstName", "Anna"}, {"Company", "ACME"}}},
        {"an edit begun since the read",
         1,
         2,
         {{"FirstName", "Anna"}},
         {{"FirstName", "Anna"}},
         "Street",
         "Main St 1"},
        {"an edit emptying a field",
         1,
         2,
         {{"FirstName", "Anna"}},
         {{"FirstName", "Anna"}, {"City", "Bonn"}},
         "City",
         ""},
    };
    const auto rows = [&] {
        QStringList out = writers.marked;
        for (const Recordset* t : {&a, &b})
            for (int i = 0; i < t->Fields().Count(); ++i)
                out << field(*t, t->Fields(i).Name().toUtf8().constData());
        return out;
    };
    std::array<const char*, ContactData::kCount + 1> names{};
    std::copy(ContactData::kNames.begin(), ContactData::kNames.end(), names.begin());
    names.back() = "EntryType";
    const rowaccess::FieldList<ContactData::kCount + 1> fields{names};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto setUp = [&] {
            writers.clear();
            contact(a, c.typeA, c.valuesA);
            contact(b, c.typeB, c.valuesB);
        };
        const auto edit = [&] {
            if (c.editField)
                b.Fields(c.editField).setValue(QString::fromUtf8(c.editValue));
        };
        setUp();
        edit();
        Allgemein::vCardMergePair(a, b);
        const QStringList lookedUp = rows();

        setUp();
        const auto oa = fields.in(a);
        const auto ob = fields.in(b);
        const rowaccess::RowPeek<ContactData::kCount + 1> inA(a, oa);
        const rowaccess::RowPeek<ContactData::kCount + 1> inB(b, ob);
        edit();
        Allgemein::vCardMergePair(a, inA.values(), b, inB.values());
        EXPECT_EQ(rows(), lookedUp);
    }

    // One recordset for both: its values are looked up again after each write.
    writers.clear();
    contact(a, 1, {{"FirstName", "Anna"}, {"Company", "ACME"}});
    Allgemein::vCardMergePair(a, a);
    const QStringList lookedUp = rows();
    contact(a, 1, {{"FirstName", "Anna"}, {"Company", "ACME"}});
    writers.clear();
    const auto o = fields.in(a);
    const rowaccess::RowPeek<ContactData::kCount + 1> in(a, o);
    Allgemein::vCardMergePair(a, in.values(), a, in.values());
    EXPECT_EQ(rows(), lookedUp);
}

TEST_F(ContactPair, ConfirmationNamesTheEntryAndTheSides)
{
    struct Case {
        const char* name;
        int kind;
        int entryType;
        bool recurring;
        int16_t staysInPIM, staysOnMobile;
        int warning; // language text, 0 for none
    };
    const Case cases[] = {
        {"contact both sides, both go", 2, 3, false, 0, 0, 546},
        {"contact both sides, stays on phone", 2, 3, false, 0, -1, 547},
        {"contact both sides, stays in Outlook", 2, 3, false, -1, 0, 457},
        {"contact both sides, stays on both", 2, 3, false, -1, -1, 0},
        {"Outlook contact", 2, 1, false, -1, -1, 547},
        {"phone contact", 2, 2, false, 0, 0, 457},
        {"series on both sides", 1, 3, true, 0, 0, 543},
        {"Outlook series", 1, 1, true, 0, 0, 544},
        {"phone series", 1, 2, true, 0, 0, 545},
        {"unknown side", 1, 0, false, 0, 0, 0},
    };
    Recordset cal;
    cal.Fields().Append("StartDate", adodb::adDate);
    cal.Fields().Append("StartTime", adodb::adBSTR);
    cal.Fields().Append("Text", adodb::adBSTR);
    cal.Fields().Append("IsRecurring", adodb::adBoolean);
    cal.Fields().Append("EntryType", adodb::adInteger);
    cal.Open();
    const auto& t = prog().LanguageTexts;
    const QString crlf = "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString line;
        if (c.kind == 1) {
            cal.AddNew();
            cal.Fields("StartDate").setValue(Variant::fromDate(oledate::DateSerial(2027, 3, 4)));
            cal.Fields("StartTime").setValue("09:30");
            cal.Fields("Text").setValue("   Dentist");
            cal.Fields("IsRecurring").setValue(c.recurring);
            cal.Fields("EntryType").setValue(c.entryType);
            cal.Update();
            line =
                "Entry: " + Variant::fromDate(oledate::DateSerial(2027, 3, 4)).toString() + " 09:30  Dentist";
        } else {
            contact(a, c.entryType, {{"LastName", "Miller"}, {"FirstName", "Anna"}, {"Phone", "0228 1"}});
            line = "Entry: Miller Anna  0228 1";
        }
        const QString prompt = line + crlf + crlf + (c.warning ? t[c.warning] : QString()) + crlf + t[478];
        expectBox(prompt, msgbox::vbOK);
        Allgemein::ConfirmEntryDelete(c.kind == 1 ? cal : a, int16_t(c.kind), c.staysInPIM, c.staysOnMobile);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown().back().prompt, prompt);
        EXPECT_EQ(boxes.shown().back().style, msgbox::vbOKCancel + msgbox::vbExclamation);
        EXPECT_EQ(boxes.shown().back().title, "Pelmora");
        EXPECT_EQ(prog().DeleteCancelFlag, 0);
        boxes.clear();
    }
}

TEST_F(ContactPair, OnlyOKLetsTheDeletionGoAhead)
{
    contact(a, 3, {{"LastName", "Miller"}});
    prog().DeleteCancelFlag = -1;
    expectBox("Miller", msgbox::vbOK);
    Allgemein::ConfirmEntryDelete(a, 2, 0, 0);
    EXPECT_EQ(prog().DeleteCancelFlag, 0);

    expectBox("Miller", msgbox::vbCancel);
    Allgemein::ConfirmEntryDelete(a, 2, 0, 0);
    EXPECT_EQ(prog().DeleteCancelFlag, -1);
}

TEST_F(ContactPair, AnErrorInTheConfirmationStopsTheDeletion)
{
    // A table without the named fields: building the question fails.
    Recordset bare;
    bare.Fields().Append("EntryType", adodb::adInteger);
    bare.Open();
    bare.AddNew();
    bare.Update();
    EXPECT_THROW(Allgemein::ConfirmEntryDelete(bare, 2, 0, 0), vb::Error);
    EXPECT_EQ(prog().DeleteCancelFlag, -1);
}

TEST_F(ContactPair, ResetForgetsTheWritersAndTheAnswer)
{
    prog().DeleteCancelFlag = -1;
    prog().PIMContactCount = 5;
    prog().reset();
    EXPECT_EQ(prog().ContactWriters, nullptr);
    EXPECT_EQ(prog().SyncViews, nullptr);
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
    EXPECT_EQ(prog().PIMContactCount, 0);
}

} // namespace
