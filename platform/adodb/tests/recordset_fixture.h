#pragma once
// A small table for the record set's tests, with helpers to fill and read it.

#include "platform/adodb/recordset.h"

#include <gtest/gtest.h>

#include <vector>

namespace adodb::test {

// Id (integer), Name (text), Flag (boolean), When (date), Big (64-bit).
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.Fields().Append("Id", adInteger, 0, adFldUpdatable);
        rs.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
        rs.Fields().Append("Flag", adBoolean, 0, adFldUpdatable);
        rs.Fields().Append("When", adDate, 0, adFldUpdatable);
        rs.Fields().Append("Big", adBigInt, 0, adFldUpdatable);
        rs.Open();
    }

    void add(int id, const QString& name, bool flag = false)
    {
        rs.AddNew();
        rs.Fields("Id").setValue(id);
        rs.Fields("Name").setValue(name);
        rs.Fields("Flag").setValue(flag);
        rs.Update();
    }

    // Rows "a".."e" with ids 1..5; flags on ids 2 and 4.
    void addFive()
    {
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 5; ++i)
            add(i + 1, names[i], i % 2 == 1);
    }

    int id() { return rs.Fields("Id").Value().toInt32(); }

    std::vector<int> ids()
    {
        std::vector<int> out;
        if (rs.RecordCount() == 0)
            return out;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            out.push_back(id());
        return out;
    }

    Recordset rs;
};

} // namespace adodb::test
