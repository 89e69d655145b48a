#pragma once
// The options dialog's places and sizes as its layout computes them: twips
// held as single-precision numbers, fractions kept (5197.5). The window
// shows them on its pixel grid; this table keeps what the formulas gave.

#include <QHash>
#include <QString>

struct TwipsRect {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

class OptionsLayout {
public:
    TwipsRect& operator[](const QString& name) { return m_rects[name]; }
    // A control the layout did not touch gives an empty rectangle.
    TwipsRect at(const QString& name) const { return m_rects.value(name); }
    bool has(const QString& name) const { return m_rects.contains(name); }
    const QHash<QString, TwipsRect>& all() const { return m_rects; }
    void clear() { m_rects.clear(); }

private:
    QHash<QString, TwipsRect> m_rects;
};
