// The program's style: the bars' extension arrows look as the toolkit draws
// them, and making bars loads no image-format plug-in.

#include "platform/forms/app_style.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

bool imagePlugInLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(AppStyle, BarsShowTheToolkitsArrowsWithoutImagePlugIns)
{
    forms::ensureApplication();
    auto* style = dynamic_cast<forms::AppStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    {
        QMenuBar menus;
        QToolBar tools;
        tools.setOrientation(Qt::Vertical);
    }
    EXPECT_FALSE(imagePlugInLoaded());

    // The same pictures at the same sizes as the toolkit's style gives.
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const struct {
        QStyle::StandardPixmap which;
        const QStyleOption* option;
    } arrows[] = {{QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
                  {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
                  {QStyle::SP_ToolBarVerticalExtensionButton, nullptr}};
    for (const auto& arrow : arrows) {
        SCOPED_TRACE(int(arrow.which));
        const QIcon ours = style->standardIcon(arrow.which, arrow.option);
        const QIcon toolkits = style->baseStyle()->standardIcon(arrow.which, arrow.option);
        ASSERT_FALSE(ours.isNull());
        ASSERT_FALSE(toolkits.availableSizes().isEmpty());
        EXPECT_EQ(ours.availableSizes(), toolkits.availableSizes());
        for (const QSize& size : toolkits.availableSizes())
            EXPECT_EQ(ours.pixmap(size).toImage(), toolkits.pixmap(size).toImage()) << size.width();
    }
    // Other pictures are the toolkit's own.
    EXPECT_EQ(style->standardIcon(QStyle::SP_DialogOkButton).availableSizes(),
              style->baseStyle()->standardIcon(QStyle::SP_DialogOkButton).availableSizes());
}

} // namespace
