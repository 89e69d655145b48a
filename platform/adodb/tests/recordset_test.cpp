#include "platform/adodb/recordset.h"

#include <gtest/gtest.h>

TEST(Recordset, Smoke)
{
    adodb::Recordset rs;
    rs.Fields().Append("A", adodb::adBSTR, 0, adodb::adFldUpdatable);
    rs.Open();
    rs.AddNew();
    rs.Fields("a").setValue(0);
    rs.Update();
    EXPECT_EQ(rs.Fields("A").Value().toString(), "0");
}
