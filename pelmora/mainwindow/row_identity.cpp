/*
 * Takes a row's bookmark while the table stands on a row, and later moves the table back to it,
 * turning a failed move into false.
 */
#include "pelmora/mainwindow/row_identity.h"

#include "platform/errors/vberror.h"

RowIdentity::RowIdentity(const adodb::Recordset& table)
{
    // The state is tested first, so a closed table is not asked for its position.
    if (table.State() == adodb::adStateOpen && !table.isEOF() && !table.isBOF() && table.AbsolutePosition() >= 1)
        m_bookmark = table.Bookmark();
}

bool RowIdentity::restore(adodb::Recordset& table) const
{
    if (!m_bookmark)
        return false;
    try {
        table.setBookmark(*m_bookmark);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}
