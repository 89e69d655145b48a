// The lines an import keeps: each goes out again exactly as read, a long text
// is held once in the store, and a store that holds every line's text (as
// stores written by earlier versions do) exports and re-imports alike.

#include "tools/pimstore/tests/pimstore_fixture.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

using pimstoretest::PimStoreToolTest;
using pimstoretest::Result;

// A line of an entry and the file it is read from.
struct LineCase {
    const char* uid;
    const char* role; // what the line sets in the store
    QByteArray line;
};

// Lines the export writes alike from the stored values, and lines it could
// not (another spelling, parameters, a group, other escapes): both go out as
// they came in.
const LineCase kEventLines[] = {
    {"e1", "SUMMARY", "SUMMARY:Hallo\\, Welt"},
    {"e2", "SUMMARY", "summary:klein geschrieben"},
    {"e3", "SUMMARY", "SUMMARY;LANGUAGE=de:Hallo"},
    {"e4", "SUMMARY", "SUMMARY:Zeile\\Nzwei"},
    {"e5", "SUMMARY", "SUMMARY:a;b"},
    {"e6", "SUMMARY", "SUMMARY:Grüße aus Köln 東京"},
    {"e7", "CATEGORIES", "CATEGORIES:Arbeit,Privat"},
};
const LineCase kCardLines[] = {
    {"c1", "FN", "FN:Anna Berg"},
    {"c2", "FN", "fn:Anna Berg"},
    {"c3", "ORG", "ORG:Firma\\, GmbH"},
    {"c4", "TEL:CELL", "TEL;TYPE=cell:+1 555 0100"},
    {"c5", "TEL:CELL", "TEL;TYPE=CELL:+1 555 0100"},
    {"c6", "EMAIL", "item1.EMAIL:x@example.org"},
    {"c7", "URL:WEB", "URL:https://example.org/a\\,b"},
};

const QByteArray kStart = "DTSTART:20260301T100000";
const QByteArray kName = "FN:Name";

QByteArray calendarOf(const LineCase* cases, size_t count)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (size_t i = 0; i < count; ++i)
        out += "BEGIN:VEVENT\r\nUID:" + QByteArray(cases[i].uid) + "\r\nDTSTAMP:20260101T000000Z\r\n" + kStart + "\r\n"
               + cases[i].line + "\r\nEND:VEVENT\r\n";
    return out + "END:VCALENDAR\r\n";
}

QByteArray cardsOf(const LineCase* cases, size_t count)
{
    QByteArray out;
    for (size_t i = 0; i < count; ++i) {
        const bool named = QByteArray(cases[i].role) == "FN";
        out += "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + QByteArray(cases[i].uid) + "\r\n" + (named ? "" : kName + "\r\n")
               + cases[i].line + "\r\nEND:VCARD\r\n";
    }
    return out;
}

// The logical lines of a file (unfolded).
QList<QByteArray> linesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    text.replace("\r\n ", "");
    return text.split('\n');
}

qint64 storeSize(const QString& store)
{
    return QFileInfo(store).size() + QFileInfo(store + QStringLiteral("-wal")).size();
}

TEST_F(PimStoreToolTest, KeptLinesGoOutExactlyAsRead)
{
    const QString a = file("a.sqlite"), ics = file("in.ics"), vcf = file("in.vcf");
    write(ics, calendarOf(kEventLines, std::size(kEventLines)));
    write(vcf, cardsOf(kCardLines, std::size(kCardLines)));
    ASSERT_EQ(run({"create", a}).status, 0);
    Result r = run({"import-ics", a, ics});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = run({"import-vcf", a, vcf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_EQ(run({"export-ics", a, file("out.ics")}).status, 0);
    ASSERT_EQ(run({"export-vcf", a, file("out.vcf")}).status, 0);
    struct Format {
        const char* name;
        const LineCase* cases;
        size_t count;
        QByteArray common;
    };
    for (const Format& f : {Format{"out.ics", kEventLines, std::size(kEventLines), kStart},
                            Format{"out.vcf", kCardLines, std::size(kCardLines), kName}}) {
        const QList<QByteArray> out = linesOf(file(f.name));
        for (size_t i = 0; i < f.count; ++i)
            EXPECT_TRUE(out.contains(f.cases[i].line + '\r')) << f.name << ": " << f.cases[i].line.constData();
        EXPECT_TRUE(out.contains(f.common + '\r')) << f.name;
    }
    expectRoundTrip(a);
}

// A text of megabytes is held once: in its property, not again in the line
// it came from. Exported, it comes back the same.
TEST_F(PimStoreToolTest, ALongTextIsHeldOnce)
{
    constexpr int kLength = 2 << 20;
    const QByteArray text(kLength, 'x');
    struct Case {
        const char* command;
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"import-ics", "long.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:long\r\n" + kStart + "\r\nSUMMARY:" + text
             + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"import-vcf", "long.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:long\r\n" + kName + "\r\nORG:" + text + "\r\nEND:VCARD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString store = file("long.sqlite");
        QFile::remove(store);
        write(file(c.name), c.file);
        ASSERT_EQ(run({"create", store}).status, 0);
        const Result r = run({c.command, store, file(c.name)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_LT(storeSize(store), kLength * 3 / 2);
        expectRoundTrip(store);
    }
}

// A store whose kept lines all hold their text, as earlier versions wrote
// every store: its entries go out as those of a new store do, and importing
// that file again changes nothing in it.
TEST_F(PimStoreToolTest, AStoreThatHoldsEveryLineExportsAlike)
{
    const QString a = file("a.sqlite"), ics = file("in.ics"), vcf = file("in.vcf");
    write(ics, calendarOf(kEventLines, std::size(kEventLines)));
    write(vcf, cardsOf(kCardLines, std::size(kCardLines)));
    ASSERT_EQ(run({"create", a}).status, 0);
    ASSERT_EQ(run({"import-ics", a, ics}).status, 0);
    ASSERT_EQ(run({"import-vcf", a, vcf}).status, 0);
    ASSERT_EQ(run({"export-ics", a, file("new.ics")}).status, 0);
    ASSERT_EQ(run({"export-vcf", a, file("new.vcf")}).status, 0);

    // Each line's text as read, by UID and role.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(a.toUtf8().constData(), &db), SQLITE_OK);
    auto fill = [&](const char* uid, const char* role, const QByteArray& line) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "UPDATE item_lines SET line = ?1 WHERE role = ?2 AND line = '' AND item = "
                                     "(SELECT item FROM item_uids WHERE uid = ?3)",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(s, 1, line.constData(), int(line.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, role, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, uid, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    };
    for (const LineCase& c : kEventLines) {
        fill(c.uid, c.role, c.line);
        fill(c.uid, "DTSTART", kStart);
    }
    for (const LineCase& c : kCardLines) {
        fill(c.uid, c.role, c.line);
        fill(c.uid, "FN", kName);
    }
    sqlite3_stmt* left = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM item_lines WHERE line = ''", -1, &left, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(left), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(left, 0), 0) << "every line holds its text";
    sqlite3_finalize(left);
    sqlite3_close(db);

    ASSERT_EQ(run({"export-ics", a, file("old.ics")}).status, 0);
    ASSERT_EQ(run({"export-vcf", a, file("old.vcf")}).status, 0);
    EXPECT_EQ(linesOf(file("old.ics")), linesOf(file("new.ics")));
    EXPECT_EQ(linesOf(file("old.vcf")), linesOf(file("new.vcf")));
    const QByteArray before = bytes(a);
    EXPECT_TRUE(run({"import-ics", a, file("new.ics")}).out.contains(QStringLiteral(" 0 updated")));
    EXPECT_TRUE(run({"import-vcf", a, file("new.vcf")}).out.contains(QStringLiteral(" 0 updated")));
    EXPECT_EQ(bytes(a), before);
}

} // namespace
