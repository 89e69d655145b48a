// A row moved into another table (moveValuesFrom) leaves both tables as a
// copy, a move onto the source row and its Delete leave them: a new row's
// edit goes across without its commit, every other row by that copy.

#include "platform/adodb/tests/recordset_fixture.h"

#include <QStringList>

#include <functional>
#include <string>

namespace adodb::test {
namespace {

using vb::Variant;

void nameKey(const std::vector<const Variant*>& values, std::vector<QString>* keys)
{
    if (!values[0]->isNull())
        keys->push_back(values[0]->toString());
}

// What a table's listener hears.
struct Heard : RecordsetListener {
    QStringList events;
    void rowChanged(int position) override { events.push_back(QStringLiteral("changed %1").arg(position)); }
    void rowAdded(int position) override { events.push_back(QStringLiteral("added %1").arg(position)); }
    void rowDeleted(int position) override { events.push_back(QStringLiteral("deleted %1").arg(position)); }
    void reset() override { events.push_back(QStringLiteral("reset")); }
};

// A source and a target table of the fixture's fields, each with rows of
// its own values before, and what can be seen of them.
struct Tables {
    Recordset source;
    Recordset target;
    Heard sourceHeard;
    Heard targetHeard;
    KeyWatch watch;

    explicit Tables(int sourceRows)
    {
        for (Recordset* table : {&source, &target}) {
            table->Fields().Append("Id", adInteger, 0, adFldUpdatable);
            table->Fields().Append("Name", adBSTR, 0, adFldUpdatable);
            table->Fields().Append("Flag", adBoolean, 0, adFldUpdatable);
            table->Fields().Append("When", adDate, 0, adFldUpdatable);
            table->Fields().Append("Big", adBigInt, 0, adFldUpdatable);
            table->Open();
        }
        // Rows that came and went, so that each table holds usual values.
        for (int i = 0; i < 3; ++i)
            add(source, i, "gone", i < 3 - sourceRows);
        for (int i = 0; i < 3; ++i)
            add(target, 100 + i, "target", false);
        target.AddNew();
    }

    static void add(Recordset& table, int id, const char* name, bool deleteIt)
    {
        table.AddNew();
        table.Fields("Id").setValue(id);
        table.Fields("Name").setValue(name);
        table.Fields("When").setValue(Variant::fromDate(45000.5));
        table.Fields("Big").setValue(int64_t(7));
        table.Update();
        if (deleteIt)
            table.Delete();
    }

    void listen()
    {
        source.addListener(&sourceHeard);
        target.addListener(&targetHeard);
    }

    // Everything the tables show: their rows' values, positions, edit
    // modes, what their listeners heard and whether the watch saw a change;
    // the target's current row first, committed, where it has one.
    std::string seen()
    {
        QStringList out;
        out << QStringLiteral("source at %1 of %2, mode %3")
                   .arg(source.AbsolutePosition())
                   .arg(source.RecordCount())
                   .arg(source.EditMode());
        out << QStringLiteral("target mode %1").arg(target.EditMode());
        const auto row = [&](Recordset& table) {
            QString text;
            for (int f = 0; f < table.Fields().Count(); ++f) {
                const Variant v = table.Fields(f).Value();
                text += QStringLiteral("%1:%2|").arg(int(v.type())).arg(v.isNull() ? QString() : v.toString());
            }
            return text;
        };
        if (!target.isEOF()) {
            out << row(target);
            target.Update();
            out << row(target);
        }
        for (Recordset* table : {&source, &target})
            if (table->RecordCount() > 0)
                for (table->MoveFirst(); !table->isEOF(); table->MoveNext())
                    out << row(*table);
        out << sourceHeard.events.join(u',') << targetHeard.events.join(u',');
        out << QString::number(watch.changed());
        return out.join(u'\n').toStdString();
    }
};

TEST(RowMoveTest, IsTheCopyAMoveOntoTheRowAndItsDeleteMake)
{
    const RowKeys keys{nameKey, {1}};
    struct Case {
        const char* what;
        int sourceRows; // committed rows of the source before
        std::function<void(Tables&)> source; // makes the source's current row
    } cases[] = {
        {"a new row written field by field", 0,
         [](Tables& t) {
             t.source.AddNew();
             t.source.Fields("Name").setValue("moved");
             t.source.Fields("Id").setValue(5);
             t.source.Fields("When").setValue(Variant::fromDate(45000.5));
         }},
        {"a new row from a preset, values of both tables' rows before", 0,
         [](Tables& t) {
             static const int preset = 0;
             const int ordinals[] = {2, 4};
             const Variant values[] = {Variant(true), Variant(int64_t(7))};
             t.source.AddNewPreset(&preset, ordinals, values, 2);
             const int written[] = {0, 1, 3};
             const Variant more[] = {Variant(int32_t(102)), Variant(QStringLiteral("target")), Variant::null()};
             t.source.setValues(written, more, 3);
         }},
        {"a new row nothing was written to", 0, [](Tables& t) { t.source.AddNew(); }},
        {"a new row listened to", 0,
         [](Tables& t) {
             t.listen();
             t.source.AddNew();
             t.source.Fields("Name").setValue("heard");
         }},
        {"a new row of a table indexed by a key", 0,
         [&](Tables& t) {
             t.watch = t.source.WatchKey(keys, QStringLiteral("keyed"));
             t.source.AddNew();
             t.source.Fields("Name").setValue("keyed");
         }},
        {"a new row of a table indexed for a search", 1,
         [](Tables& t) {
             t.source.Find(QStringLiteral("Name = 'gone'"));
             t.source.AddNew();
             t.source.Fields("Name").setValue("searched");
         }},
        {"a new row among others", 2,
         [](Tables& t) {
             t.listen();
             t.source.AddNew();
             t.source.Fields("Big").setValue(int64_t(99));
         }},
        {"a committed row being edited", 2,
         [](Tables& t) {
             t.source.MoveFirst();
             t.source.Fields("Name").setValue("edited");
         }},
        {"a committed row", 2, [](Tables& t) { t.source.MoveLast(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tables copied(c.sourceRows);
        c.source(copied);
        copied.target.copyValuesFrom(copied.source, size_t(copied.target.Fields().Count()));
        copied.source.setBookmark(copied.source.Bookmark());
        copied.source.Delete();
        Tables moved(c.sourceRows);
        c.source(moved);
        moved.target.moveValuesFrom(moved.source);
        EXPECT_EQ(moved.seen(), copied.seen());
        // The source takes its next row as before.
        for (Tables* t : {&copied, &moved}) {
            t->source.AddNew();
            t->source.Fields("Name").setValue("next");
            t->source.Update();
        }
        EXPECT_EQ(moved.seen(), copied.seen());
    }
}

} // namespace
} // namespace adodb::test
