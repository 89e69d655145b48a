/*
 * Builds a strip of four flat buttons around a label and turns a click into a row move on the
 * grid. Each button passes its enum value to one handler, which reads the grid's row and row count
 * afresh and works out the target. The label's text is handed in through update, so a move does
 * not change it here.
 */
#include "platform/forms/grid_navigator_p.h"

#include "platform/forms/grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace forms {

namespace {

enum { First, Previous, Next, Last };

} // namespace

GridNavigator::GridNavigator(Grid* grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(2, 0, 4, 0);
    box->setSpacing(1);
    auto button = [this, box](const char* text, int which) {
        auto* b = new QToolButton(this);
        if (which == Previous || which == Next)
            b->setArrowType(which == Previous ? Qt::LeftArrow : Qt::RightArrow);
        else
            b->setText(QString::fromUtf8(text));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(18);
        QObject::connect(b, &QToolButton::clicked, this, [this, which] { go(which); });
        box->addWidget(b);
    };
    button("\u00AB", First);
    button("", Previous);
    m_label = new QLabel(this);
    m_label->setContentsMargins(4, 0, 4, 0);
    box->addWidget(m_label);
    button("", Next);
    button("\u00BB", Last);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
}

void GridNavigator::update(const QString& text)
{
    if (m_label->text() != text) {
        m_label->setText(text);
        // The strip's width is fixed to its size hint, so the layout around it must hear of a new
        // text.
        updateGeometry();
    }
}

QString GridNavigator::text() const
{
    return m_label->text();
}

void GridNavigator::go(int which)
{
    if (!m_grid)
        return;
    const int rows = m_grid->RowCount();
    const int row = m_grid->Row();
    int target = row;
    switch (which) {
    case First: target = 1; break;
    case Previous: target = row - 1; break;
    case Next: target = row + 1; break;
    default: target = rows; break;
    }
    // Of 10 rows, Next on row 10 gives 11 and is dropped; in an empty grid First gives 1, above
    // the count of 0.
    if (target >= 1 && target <= rows && target != row) {
        m_grid->setRow(target);
        m_grid->MakeRowVisible(target);
    }
}

} // namespace forms
