#pragma once
// Stores that do not open: held by another program past the wait, no store
// at all, cut short; each with the words the store's layer tells it by.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace unopened {

enum class Spoil { HeldByAnother, NoStore, CutShort };

struct Store {
    const char* name;
    Spoil spoil;
    const char* reason; // after the store's path
};

inline const Store kStores[] = {
    {"held by another program", Spoil::HeldByAnother, "is in use by another program"},
    {"no store", Spoil::NoStore, "is not a PIM store"},
    {"cut short", Spoil::CutShort, "is damaged"},
};

// The store at `path` spoiled as `store` says; one held by another program
// stays held while this lives.
class Spoiled {
public:
    Spoiled(const Store& store, const QString& path)
    {
        if (store.spoil == Spoil::HeldByAnother) {
            EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_other), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(m_other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            return;
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        const QByteArray changed =
            store.spoil == Spoil::NoStore ? QByteArray("a note, not a store\n") : whole.left(whole.size() / 3);
        EXPECT_TRUE(file.resize(0));
        EXPECT_TRUE(file.seek(0));
        EXPECT_EQ(file.write(changed), changed.size());
    }
    ~Spoiled() { sqlite3_close(m_other); }
    Spoiled(const Spoiled&) = delete;
    Spoiled& operator=(const Spoiled&) = delete;

private:
    sqlite3* m_other = nullptr;
};

} // namespace unopened
