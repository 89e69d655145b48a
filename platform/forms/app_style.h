#pragma once
// The style of the program's windows: the toolkit's own, except that a
// frame is an etched line that runs through the middle of its caption (the
// windows place their first options just below the caption's middle, where
// the toolkit's own frame starts below the whole caption), and that the
// arrows of the menu and tool bars' extension buttons are read as the PNG
// pictures they are. The toolkit's style reads them asking every
// image-format plug-in whether it knows the file, which loads all of them
// (with libraries such as libtiff, libwebp and libmng) when the first menu
// bar is made: several milliseconds of every start, also of a silent sync.

#include <QProxyStyle>

namespace forms {

// The width of a frame's etched line (a dark and a light pixel) at the
// frame's edges: controls inside keep clear of it.
inline constexpr int kFrameLinePixels = 2;

class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    QRect captionGap(const QStyleOptionComplex* option, const QWidget* widget) const;
};

// Gives the application the style above, once; nothing without an application.
void useAppStyle();

} // namespace forms
