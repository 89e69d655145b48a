// Set-up, status bar and layout of the main window.

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/oledate.h"

#include <algorithm>

namespace {

// Room between the grids and the status bar (twips).
constexpr int kGridGap = 60;

} // namespace

// Runs the set-up in an order its steps depend on: the status bar gets its panels and height
// first, because PLMResize reads that height to place the grids. The stored size is applied near
// the start and the stored position near the end, so the layout is worked out at the final size.
void Main_Form::PLMInitForm()
{
    trappedVoid("Main_Form", "PLMInitForm", [&] {
        auto& p = prog();
        if (p.GlobalCommandDebug)
            msgbox::MsgBox(QStringLiteral("Debug: PLMInitForm"), msgbox::vbOKOnly);
        Text1.setVisible(false);
        ActiveBar21.RecalcLayout();
        // Stored sizes count only when both are above zero; otherwise the window keeps the size it
        // has.
        if (p.Width > 0 && p.Height > 0)
            Move(Left(), Top(), p.Width, p.Height);
        Banner.setHeight(400);
        // A first placement with the tool band height known so far; PLMResize measures the bands
        // and sets the top again.
        Banner.setTop(p.ToolBandHeight + 20);
        Banner.setBackColor(BackColor());
        BannerLabel.setForeColor(GridEXCal.BackColorHeader());
        BannerLabel.Move(0, 30, BannerLabel.Width(), Banner.Height() - 35);
        setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
        // The panels are added once, so a second call doesn't double them. SetStatusBar and
        // SetProgressStatus find them by these keys.
        if (MOSStatusBar.PanelCount() == 0) {
            MOSStatusBar.AddPanel(QStringLiteral("Mobile"));
            MOSStatusBar.AddPanel(QStringLiteral("MobileStatus"));
            MOSStatusBar.AddPanel(QStringLiteral("EntryCounter"));
            MOSStatusBar.AddPanel(QStringLiteral("ProgressIndicator"));
        }
        SetStatusBar();
        PLMResize();
        StartDatePicker.setValue(oledate::DatePart(oledate::Now()));
        EndDatePicker.setValue(p.SyncWindowEnd);
        GridEXCal.setVisible(true);
        GridEXCard.setVisible(false);
        // Interval codes as Visual Basic's date functions take them: day, week, month and year.
        p.PeriodUnits = {QStringLiteral("d"), QStringLiteral("ww"), QStringLiteral("m"), QStringLiteral("yyyy")};
        for (forms::DateControl* picker : {&StartDatePicker, &EndDatePicker}) {
            picker->setFormat(p.ShortDateFormat.toLower());
            picker->setDisplayFormat(p.ShortDateFormat.toLower());
            picker->setWeekTitles(Allgemein::SetShortDate());
        }
        // 0/0 stands for no stored position. A window stored at Left 0 and Top 300 is still moved,
        // since one value is enough.
        if (p.Left != 0 || p.Top != 0)
            Move(p.Left, p.Top);
        setCaption(p.LanguageTexts[449]);
        InitActiveBar();
    });
}

void Main_Form::SetStatusBar()
{
    trappedVoid("Main_Form", "SetStatusBar", [&] {
        MOSStatusBar.setEnabled(true);
        MOSStatusBar.setHeight(300);
        for (const char* key : {"Mobile", "MobileStatus", "EntryCounter"}) {
            auto& panel = MOSStatusBar.Panels(QString::fromLatin1(key));
            panel.setText(QStringLiteral("  "));
            fitPanel(panel);
        }
        auto& progress = MOSStatusBar.Panels(QStringLiteral("ProgressIndicator"));
        progress.setText(QString());
        // A hidden panel keeps its text but takes no room.
        progress.setWidth(prog().OutlookAvailable != 0 ? 500 : 0);
        MOSStatusBar.setVisible(true);
    });
}

void Main_Form::SetProgressStatus(const QString& text, bool clear)
{
    trappedVoid("Main_Form", "SetProgressStatus", [&] {
        auto& p = prog();
        auto& panel = MOSStatusBar.Panels(QStringLiteral("ProgressIndicator"));
        // Clearing leaves the panel's width alone and only empties the text.
        if (clear) {
            panel.setText(QString());
            return;
        }
        const bool calendar = p.ContactsViewFlag == 0;
        // Said after each entry a look-up takes: the text is made in one piece.
        const QString& counted = p.LanguageTexts[calendar ? 837 : 838];
        const QString count = QString::number(calendar ? p.PIMCalendarCount : p.PIMContactCount);
        QString status;
        // The 4 covers the added characters: a blank, the colon with its blank, and the closing
        // blank. "Outlook", "Entries" and 12 give "Outlook Entries: 12 ".
        status.reserve(text.size() + counted.size() + count.size() + 4);
        status.append(text).append(u' ').append(counted).append(QStringView(u": ")).append(count).append(u' ');
        panel.setText(status);
        // Without Outlook the panel stays at the width 0 that SetStatusBar gave it; fitting it to
        // the text would open it.
        if (p.OutlookAvailable != 0)
            fitPanel(panel);
    });
}

// Lays out everything below the tool bands from the current window size. LayoutReady is 0 while it
// works, so the resize events its own moves may raise are ignored by Form_Resize.
void Main_Form::PLMResize()
{
    auto& p = prog();
    p.LayoutReady = 0;
    const bool done = trappedVoid("Main_Form", "PLMResize", [&] {
        // A minimized window has no useful client area, so the last layout is kept.
        if (WindowState() == 1)
            return;
        ActiveBar21.RecalcLayout();
        // The bar stands above the client area (menu bar and tool band); the
        // view band at its left.
        p.ToolBandHeight = ActiveBar21.Bands(QStringLiteral("MainMenu")).Height()
                           + ActiveBar21.Bands(QStringLiteral("PLMTools")).Height();
        const int viewLeft = m_shortcutsWidth;
        if (QWidget* view = ActiveBar21.viewBandWidget()) {
            view->setGeometry(0, forms::toPixels(p.ToolBandHeight), forms::toPixels(m_shortcutsWidth),
                              forms::toPixels(ScaleHeight() - p.ToolBandHeight - MOSStatusBar.Height()));
            view->show();
        }
        const int statusHeight = MOSStatusBar.Height();
        MOSStatusBar.Move(0, ScaleHeight() - statusHeight, ScaleWidth(), statusHeight);
        const int windowWidth = ScaleWidth() - viewLeft;
        const int windowHeight = Height();
        Banner.setTop(p.ToolBandHeight + 20);
        const int top = Banner.Height() + p.ToolBandHeight + 20;
        const int left = 20;
        int height = p.ToolBandHeight;
        // Example: window height 9000, client height 8400, status bar 300, banner 400, tool bands
        // 900. The top is 1320 and this gives 9000 - 1530 = 7470; the limit below cuts it to 8400
        // - 300 - 60 - 1320 = 6720, so the grids end at 8040, 60 above the status bar.
        if (Banner.Height() + 20 < windowHeight - (statusHeight + p.ToolBandHeight + 450 + 20))
            height = windowHeight - (2 * statusHeight + 450 + 80 + Banner.Height());
        // That height counts a title bar and borders in the window's height
        // and leaves the tool band out; a window whose frame is thinner, or
        // a taller tool band, would run the grids (their scroll bar and
        // record navigator) under the status bar. They end above it.
        height = std::max(0, std::min(height, ScaleHeight() - statusHeight - kGridGap - top));
        // The tool band height doubles as the least width. A room of 10000 gives 9860; a room of
        // 900 with bands of 900 gives 900.
        const int width = windowWidth - (left + 100) > p.ToolBandHeight ? windowWidth - (left + 120)
                                                                         : p.ToolBandHeight;
        GridEXCal.Move(viewLeft + left, top, width, height);
        // Both grids share one rectangle, so changing the view only has to swap their visibility.
        GridEXCard.Move(GridEXCal.Left(), GridEXCal.Top(), GridEXCal.Width(), GridEXCal.Height());
        int bannerWidth = windowWidth - left;
        // Line5 stands 135 left of the banner's right end, so a narrower banner would give it a
        // negative position.
        if (bannerWidth < 135)
            bannerWidth = 135;
        Banner.Move(viewLeft + left, Banner.Top(), bannerWidth, Banner.Height());
        BannerLabel.setWidth(bannerWidth - 31);
        const int bannerHeight = Banner.Height();
        Line3.Move(0, 5, bannerWidth - 45, 15);
        Line4.Move(5, 5, 15, bannerHeight - 5);
        Line5.Move(bannerWidth - 135, 0, 15, bannerHeight);
        ActiveBar21.RecalcLayout();
        // The columns are fitted last, when the grids have their new widths.
        PLMADODB::FitCalGridColumns();
        PLMADODB::FitCardGridColumns();
    });
    // Resize events count again only after a layout that went through.
    if (done)
        p.LayoutReady = -1;
}
