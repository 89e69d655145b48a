// The bar of the main window: its bands and tools as laid out at design
// time, the texts of its captions and tips, the added tools and pictures.

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/tool_pictures.h"
#include "platform/forms/fonts.h"
#include "platform/forms/pictures.h"

#include <QFontMetrics>

namespace {

using forms::BandRole;

// One row of the bar's layout: a tool as it stands in one band. The same key can appear in several
// bands with another caption and text number, as PLMOpenEntry does: text 819 in PLMEntryMenu, 821
// in PLMPopupMenu, none in PLMTools.
struct ToolSpec {
    const char* key;
    int textId;          // caption text set by InitActiveBar (0: none)
    // Put on the tool by buildBands. It stays only where textId is 0; elsewhere InitActiveBar
    // replaces it with the language text.
    const char* caption; // caption of the layout
    // Key of the band this tool opens as its submenu. Null, the default, leaves the tool without
    // one.
    const char* opens = nullptr;
};

struct BandSpec {
    const char* key;
    BandRole role;
    // The order is part of the contract: buildBands appends the tools in this order and
    // InitActiveBar finds them again by position, so an entry's index here must equal its index in
    // the built band.
    std::vector<ToolSpec> tools;
};

// Used many times, even within one band, so this key cannot single out one separator. A separator
// that code must reach later needs a key of its own, as LastmiSeparator has.
const char* const Sep = "miSeparator";

const std::vector<BandSpec>& layout()
{
    // Built on the first call and kept for the rest of the run, so buildBands and InitActiveBar
    // walk the same rows.
    static const std::vector<BandSpec> bands = {
        {"MainMenu",
         BandRole::MenuBar,
         {{"PLMOrganizer", 848, "&Organiser", "PLMOrganizerMenu"},
          {"mnuEntry", 849, "&Entry", "PLMEntryMenu"},
          {"PLMExtra", 817, "E&xtra", "PLMExtraMenu"},
          {"mnuHelp", 454, "&Help", "PLMHelpMenu"}}},
        {"PLMOrganizerMenu",
         BandRole::Menu,
         {{"PLMAutoSync", 853, "&Autosync"},
          {"PLMTransfer", 852, "&Transfer", "PLMTransferMenu"},
          {Sep, 0, ""},
          {"PLMReadOrganizer", 850, "Read &PIM", "PLMReadOrganizerMenu"},
          {"PLMReadMobile", 851, "Read &mobile", "PLMReadMobileMenu"},
          {Sep, 0, ""},
          {"PLMClearMobile", 826, "&Clear mobile", "PLMClearMobileMenu"},
          {Sep, 0, ""},
          {"PLMEnd", 818, "E&nd"}}},
        {"PLMTransferMenu",
         BandRole::Menu,
         {{"PLMTransferBoth", 857, "Transfer calendar entries &and contacts"},
          {"PLMTransferCal", 858, "Transfer calendar &entries"},
          {"PLMTransferCard", 859, "Transfer &contacts"}}},
        {"PLMReadOrganizerMenu",
         BandRole::Menu,
         {{"PLMReadOrganizerBoth", 854, "Read calendar entries &and contacts"},
          {"PLMReadOrganizerCal", 855, "Read calendar &entries"},
          {"PLMReadOrganizerCard", 856, "Read &contacts"}}},
        {"PLMReadMobileMenu",
         BandRole::Menu,
         {{"PLMReadMobileBoth", 854, "Read calendar entries &and contacts"},
          {"PLMReadMobileCal", 855, "Read calendar &entries"},
          {"PLMReadMobileCard", 856, "Read &contacts"}}},
        {"PLMClearMobileMenu",
         BandRole::Menu,
         {{"PLMClearMobileBoth", 872, "delete calendar entries &and contacts"},
          {"PLMClearMobileCal", 860, "Delete calendar &entries"},
          {"PLMClearMobileCard", 873, "delete &contacts"}}},
        {"PLMEntryMenu",
         BandRole::Menu,
         {{"PLMFindEntry", 863, "&Find entry"},
          {Sep, 0, ""},
          {"PLMOpenEntry", 819, "&Edit entry"},
          {"PLMNewEntry", 861, "&New entry"},
          {Sep, 0, ""},
          {"PLMDeleteEntry", 862, "&Delete entry"}}},
        {"PLMExtraMenu",
         BandRole::Menu,
         {{"PLMClearWindow", 867, "Cle&ar grids", "PLMClearWindowMenu"},
          {"PLMLog", 868, "Show &log"},
          {"PLMComSettings", 865, "&Options"},
          {"PLMSort", 869, "&Sort"},
          {"PLMSwitchView", 870, "Switch &view"},
          {"PLMTestMobile", 866, "&Test mobile."}}},
        {"PLMClearWindowMenu",
         BandRole::Menu,
         {{"PLMClearWindowBoth", 874, "clear calendar entry &and contact grid"},
          {"PLMClearWindowCal", 871, "Clear calendar &entry grid"},
          {"PLMClearWindowCard", 875, "clear &contact grid"}}},
        {"PLMHelpMenu", BandRole::Menu, {{"PLMHelp", 464, "Hel&p"}, {"PLMAbout", 455, "Abo&ut"}}},
        {"PLMPopupMenu",
         BandRole::Popup,
         {{"PLMOpenEntry", 821, "Edit entry"},
          {"PLMNewEntry", 864, "New entry"},
          {Sep, 0, ""},
          {"PLMDeleteEntry", 461, "Delete entry"}}},
        {"PLMTools",
         BandRole::ToolBar,
         {{"PLMReadMobile", 0, "Read &mobile"},   {"PLMReadOrganizer", 0, "Read &organizer"},
          {Sep, 0, ""},                           {"PLMCalendar", 0, "Calendar"},
          {Sep, 0, ""},                           {"PLMOpenEntry", 0, "&Open"},
          {"PLMNewEntry", 0, "&New"},             {Sep, 0, ""},
          {"PLMDeleteEntry", 0, "&Delete"},       {Sep, 0, ""},
          {"PLMClear", 0, "PLMClear"},            {"PLMSwitchView", 0, "&SwitchView"},
          {Sep, 0, ""},                           {"PLMTestMobile", 0, "&Test mobile"},
          {Sep, 0, ""},                           {"PLMLog", 0, "&Logfile"},
          {"msSeparator", 0, ""},                 {"PLMSave", 0, "PLMSave"},
          {Sep, 0, ""},                           {"PLMAutoSync", 0, "PLMAutoSync"},
          {"PLMFindEntry", 0, "PLMFindEntry"},    {"PLMSort", 0, "PLMSort"},
          {"LastmiSeparator", 0, ""},             {"PLMSearch", 0, ""}}},
        {"PLMClearGridMenu",
         BandRole::Menu,
         {{"PLMClearBothCol", 0, "Clear &both column"},
          {"PLMClearMobileCol", 0, "Clear mob&ile column"},
          {"PLMClearOrgCol", 0, "Clear o&rganizer column"}}},
    };
    return bands;
}

// A key listed here gets a new tool at each use and the separator type. A new separator key used
// in the layout must be added here too, or buildBands would make it an ordinary tool and share it
// between its uses.
bool isSeparatorKey(const QString& key)
{
    return key == QLatin1String(Sep) || key == QLatin1String("msSeparator") || key == QLatin1String("LastmiSeparator");
}

} // namespace

// Creates the collection of tools and puts them into bands. It must run before InitActiveBar,
// setCVNK62Toolbar and SetImages, which look up the bands and tools made here by key or position.
void Main_Form::buildBands()
{
    // Counts up once per new tool, not per row. The layout as it stands, with the two view tools,
    // uses 1 to 61, which keeps clear of the fixed numbers 111 to 116 in setCVNK62Toolbar.
    int id = 1;
    QStringList made;
    auto collectionTool = [&](const QString& key) -> forms::Tool& {
        // An ordinary command is added to the collection once and then looked up. PLMReadMobile is
        // created for PLMOrganizerMenu and found again for PLMTools, without using up another
        // number. Separators skip this test because each one must be a tool of its own.
        if (!isSeparatorKey(key) && made.contains(key))
            return ActiveBar21.Tools(key);
        made << key;
        forms::Tool& t = ActiveBar21.AddTool(id++, key);
        if (isSeparatorKey(key))
            t.setType(forms::ToolTypeSeparator);
        if (key == QLatin1String("PLMSearch"))
            t.setType(forms::ToolTypeCombo);
        return t;
    };
    for (const BandSpec& b : layout()) {
        forms::Band& band = ActiveBar21.AddBand(QString::fromLatin1(b.key), b.role);
        for (const ToolSpec& s : b.tools) {
            // Position -1 appends, which keeps the band in the order of the layout. The caption
            // goes on the tool that InsertTool returns, since it belongs to this band's entry:
            // PLMNewEntry reads "&New entry" in PLMEntryMenu and "&New" in PLMTools.
            forms::Tool& t = band.InsertTool(-1, collectionTool(QString::fromLatin1(s.key)));
            t.setCaption(QString::fromUtf8(s.caption));
            t.setToolTipText(QString());
            // The submenu is linked by key, and its band may not exist yet: MainMenu is built
            // first and names PLMOrganizerMenu, which is added in the next pass.
            if (s.opens)
                t.setSubBand(QString::fromLatin1(s.opens));
        }
    }
    // The view band is not in layout(), so the caption loop of InitActiveBar does not reach it.
    // InitActiveBar and SetImages both fetch its page as ChildBands(0), so the page has to stay
    // the first child.
    forms::Band& shortcuts = ActiveBar21.AddBand(QStringLiteral("Shortcuts"), BandRole::ViewBand);
    forms::Band& page = shortcuts.AddChildBand(QStringLiteral("ShortcutsPage"));
    page.InsertTool(-1, collectionTool(QStringLiteral("vCalView"))).setCaption(QStringLiteral("Calendar entries"));
    page.InsertTool(-1, collectionTool(QStringLiteral("vCardView"))).setCaption(QStringLiteral("Contacts"));
}

// Sets texts, tips, visibility and one picture on tools that exist already and adds none, so
// running it again overwrites the earlier values instead of doubling anything.
void Main_Form::InitActiveBar()
{
    trappedVoid("Main_Form", "InitActiveBar", [&] {
        const auto& T = prog().LanguageTexts;
        // 1. Captions of every menu tool.
        for (const BandSpec& b : layout()) {
            // Both skipped bands have textId 0 in every row and keep their layout captions. In
            // PLMTools the positions also stop matching the layout once setCVNK62Toolbar has
            // inserted its tools.
            if (b.role == BandRole::ToolBar || QLatin1String(b.key) == QLatin1String("PLMClearGridMenu"))
                continue;
            forms::Band& band = ActiveBar21.Bands(QString::fromLatin1(b.key));
            // Goes by position because separators share a key. In PLMOrganizerMenu, index 2 is a
            // separator with textId 0 and is passed over, and index 3 is PLMReadOrganizer, which
            // gets text 850.
            for (int i = 0; i < int(b.tools.size()); ++i)
                if (b.tools[std::size_t(i)].textId != 0)
                    band.Tools(i).setCaption(T[b.tools[std::size_t(i)].textId]);
        }
        // 2. Tool tips of the tool bar.
        const std::pair<const char*, int> tips[] = {
            {"PLMReadMobile", 827}, {"PLMReadOrganizer", 828}, {"PLMCalendar", 820}, {"PLMOpenEntry", 821},
            {"PLMNewEntry", 822},   {"PLMDeleteEntry", 461},   {"PLMClear", 829},    {"PLMFindEntry", 846},
            {"PLMSort", 847}};
        const QString tools = QStringLiteral("PLMTools");
        // Texts 821 and 461 are also the popup menu's captions for opening and deleting an entry,
        // so rewording either one changes both places.
        for (const auto& [key, id] : tips)
            tool(tools, QString::fromLatin1(key)).setToolTipText(T[id]);
        // 3. The layout switch names what a click would switch to.
        forms::Grid& visible = GridEXCal.Visible() ? GridEXCal : GridEXCard;
        // GridEXCard is asked whenever GridEXCal is not visible, even if neither grid is. A
        // non-zero View() gives text 831, zero gives 830.
        tool(tools, QStringLiteral("PLMSwitchView")).setToolTipText(visible.View() != 0 ? T[831] : T[830]);
        // 4.
        const std::pair<const char*, int> more[] = {
            {"PLMTestMobile", 823}, {"PLMLog", 832}, {"PLMSave", 839}, {"PLMAutoSync", 833}, {"PLMSearch", 845}};
        for (const auto& [key, id] : more)
            tool(tools, QString::fromLatin1(key)).setToolTipText(T[id]);
        // 5.
        tool(tools, QStringLiteral("PLMSearch")).setVisible(false);
        // This separator stands just before the hidden PLMSearch and is hidden with it, which its
        // own key makes possible.
        tool(tools, QStringLiteral("LastmiSeparator")).setVisible(false);
        // 6. Only the calendar grid decides the picture.
        tool(tools, QStringLiteral("PLMSwitchView"))
            .setPicture(0, forms::pictures::LoadResPicture(GridEXCal.View() != 0 ? QStringLiteral("Tabelle")
                                                                                 : QStringLiteral("Karten")));
        // 7.
        tool(tools, QStringLiteral("PLMSave")).setVisible(prog().SaveTyp != 1);
        // 8. The tool band's height is the bar's own.
        // 9.
        forms::Band& page = ActiveBar21.Bands(QStringLiteral("Shortcuts")).ChildBands(0);
        page.setCaption(QStringLiteral(" "));
        page.Tools(QStringLiteral("vCalView")).setCaption(T[614]);
        page.Tools(QStringLiteral("vCardView")).setCaption(T[840]);
        // 10. The view band is as wide as its wider caption plus 500.
        const QFontMetrics metrics(ActiveBar21.widget()->font());
        // Measures the same two texts, 614 and 840, that were just set as captions, in the bar's
        // own font. If a caption's text number changes, the one measured here must change with it.
        const int cal = forms::toTwips(metrics.horizontalAdvance(T[614]));
        const int card = forms::toTwips(metrics.horizontalAdvance(T[840]));
        // Captions of 700 and 900 twips give 900 + 500 = 1400.
        m_shortcutsWidth = (cal > card ? cal : card) + 500;
        // 11.
        setViewTitle(prog().ContactsViewFlag == 0 ? 876 : 596);
        // 12, 13.
        ActiveBar21.RecalcLayout();
        // Short captions do not narrow the band below 1300, the member's initial value: widths of
        // 400 and 600 give 1100, which is raised to 1300.
        if (m_shortcutsWidth < 1300)
            m_shortcutsWidth = 1300;
        ActiveBar21.RecalcLayout();
    });
}

// The bar's title: the view's name, shown at the right end of the menu bar.
void Main_Form::setViewTitle(int textId)
{
    // The member and the bar are set together, so viewTitle() returns what this method last gave
    // the bar. InitActiveBar passes 876 when ContactsViewFlag is 0 and 596 otherwise.
    m_viewTitle = prog().LanguageTexts[textId];
    ActiveBar21.setTitleText(m_viewTitle);
}

// Extends PLMTools with buttons for clearing the phone's calendar, the options, about and help. It
// does not check for an earlier run, so it is meant to be called once, after buildBands and before
// SetImages, whose table names these buttons in PLMTools.
void Main_Form::setCVNK62Toolbar()
{
    trappedVoid("Main_Form", "setCVNK62Toolbar", [&] {
        ActiveBar21.AddTool(111, QStringLiteral("PLMClearMobileCal"));
        ActiveBar21.AddTool(112, QStringLiteral("PLMComSettings"));
        ActiveBar21.AddTool(113, QStringLiteral("PLMAbout"));
        ActiveBar21.AddTool(116, QStringLiteral("PLMHelp"));
        // The two separators have keys of their own that isSeparatorKey does not know, so their
        // type is set here by hand.
        ActiveBar21.AddTool(114, QStringLiteral("Separator")).setType(forms::ToolTypeSeparator);
        ActiveBar21.AddTool(115, QStringLiteral("Separator1")).setType(forms::ToolTypeSeparator);
        forms::Band& band = ActiveBar21.Bands(QStringLiteral("PLMTools"));
        // Puts a collection tool into the tool bar as a plain button: no submenu, enabled and
        // visible, whatever state it brings along.
        auto insert = [&](int position, const char* key) {
            forms::Tool& t = band.InsertTool(position, ActiveBar21.Tools(QString::fromLatin1(key)));
            t.setSubBand(QString());
            t.setEnabled(true);
            t.setVisible(true);
        };
        // The order of these calls matters, because each position counts in the bar as it is at
        // that moment. Counting from 0, 15 is the place of PLMLog in the layout, so the options
        // button goes in front of it; the later inserts at 9 and 10 then push it on to 17.
        insert(15, "PLMComSettings");
        // The next three go to the end of the bar, behind the search combo, with the separator
        // setting them off from the tools before.
        insert(-1, "Separator1");
        insert(-1, "PLMAbout");
        insert(-1, "PLMHelp");
        // Position 9 follows PLMDeleteEntry at 8. The clear button then takes 10, between this
        // separator and the one that stood at 9 before.
        insert(9, "Separator");
        insert(10, "PLMClearMobileCal");
        ActiveBar21.RecalcLayout();
    });
}

// Gives tools their pictures, and the buttons added by setCVNK62Toolbar their tips. That method
// has to run first, as the lookups in PLMTools below include its four buttons.
void Main_Form::SetImages()
{
    trappedVoid("Main_Form", "SetImages", [&] {
        ToolPictures::install();
        struct Row {
            const char* band;
            const char* key;
            const char* picture;
        };
        // A picture is set per band, so a command shown in both a menu and the tool bar needs a
        // row for each. PLMSwitchView in PLMTools gets KARTEN here whatever the view, while
        // InitActiveBar chooses by GridEXCal.View(); whichever method runs later decides what is
        // shown.
        static const Row rows[] = {
            {"PLMTools", "PLMReadOrganizer", "PC"},
            {"PLMTools", "PLMReadMobile", "KV62"},
            {"PLMTools", "PLMCalendar", "CALENDAR"},
            {"PLMTools", "PLMClear", "CLEARGRID"},
            {"PLMTools", "PLMSwitchView", "KARTEN"},
            {"PLMTools", "PLMOpenEntry", "OPEN"},
            {"PLMTools", "PLMNewEntry", "NEW"},
            {"PLMTools", "PLMDeleteEntry", "LOESCHEN"},
            {"PLMTools", "PLMLog", "LOG"},
            {"PLMTools", "PLMSave", "KV62TRANSFER"},
            {"PLMTools", "PLMTestMobile", "KV62TEST"},
            {"PLMTools", "PLMAutoSync", "KV62SYNC"},
            {"PLMTools", "PLMFindEntry", "SEARCH"},
            {"PLMTools", "PLMSort", "SORT"},
            {"PLMOrganizerMenu", "PLMReadOrganizer", "PC"},
            {"PLMOrganizerMenu", "PLMReadMobile", "KV62"},
            {"PLMOrganizerMenu", "PLMTransfer", "KV62TRANSFER"},
            {"PLMOrganizerMenu", "PLMAutoSync", "KV62SYNC"},
            {"PLMOrganizerMenu", "PLMClearMobile", "CLEARMOBILE"},
            {"PLMTransferMenu", "PLMTransferBoth", "VCARDVCAL"},
            {"PLMTransferMenu", "PLMTransferCal", "KV62ICO"},
            {"PLMTransferMenu", "PLMTransferCard", "KV62VCARD"},
            {"PLMEntryMenu", "PLMOpenEntry", "OPEN"},
            {"PLMEntryMenu", "PLMNewEntry", "NEW"},
            {"PLMEntryMenu", "PLMDeleteEntry", "LOESCHEN"},
            {"PLMEntryMenu", "PLMFindEntry", "SEARCH"},
            {"PLMExtraMenu", "PLMClearWindow", "CLEARGRID"},
            {"PLMExtraMenu", "PLMSwitchView", "KARTEN"},
            {"PLMExtraMenu", "PLMLog", "LOG"},
            {"PLMExtraMenu", "PLMTestMobile", "KV62TEST"},
            {"PLMExtraMenu", "PLMSort", "SORT"},
            {"PLMExtraMenu", "PLMComSettings", "OPTION"},
            {"PLMHelpMenu", "PLMHelp", "HELP"},
            {"PLMHelpMenu", "PLMAbout", "UEBER"},
            {"PLMClearMobileMenu", "PLMClearMobileBoth", "VCARDVCAL"},
            {"PLMClearMobileMenu", "PLMClearMobileCal", "KV62ICO"},
            {"PLMClearMobileMenu", "PLMClearMobileCard", "KV62VCARD"},
            {"PLMClearWindowMenu", "PLMClearWindowBoth", "VCARDVCAL"},
            {"PLMClearWindowMenu", "PLMClearWindowCal", "KV62ICO"},
            {"PLMClearWindowMenu", "PLMClearWindowCard", "KV62VCARD"},
            {"PLMReadMobileMenu", "PLMReadMobileBoth", "VCARDVCAL"},
            {"PLMReadMobileMenu", "PLMReadMobileCal", "KV62ICO"},
            {"PLMReadMobileMenu", "PLMReadMobileCard", "KV62VCARD"},
            {"PLMReadOrganizerMenu", "PLMReadOrganizerBoth", "VCARDVCAL"},
            {"PLMReadOrganizerMenu", "PLMReadOrganizerCal", "KV62ICO"},
            {"PLMReadOrganizerMenu", "PLMReadOrganizerCard", "KV62VCARD"},
            {"PLMTools", "PLMClearMobileCal", "CLEARMOBILE"},
            {"PLMTools", "PLMComSettings", "OPTION"},
            {"PLMTools", "PLMHelp", "HELP"},
            {"PLMTools", "PLMAbout", "UEBER"},
        };
        for (const Row& r : rows)
            tool(QString::fromLatin1(r.band), QString::fromLatin1(r.key))
                .setPicture(0, forms::pictures::LoadResPicture(QString::fromLatin1(r.picture)));
        forms::Band& page = ActiveBar21.Bands(QStringLiteral("Shortcuts")).ChildBands(0);
        // The view band's tools use separate 32 pictures, loaded as icons, unlike the rows above,
        // which use LoadResPicture's default kind.
        page.Tools(QStringLiteral("vCalView"))
            .setPicture(0, forms::pictures::LoadResPicture(QStringLiteral("KV62ICO32"), forms::pictures::Kind::Icon));
        page.Tools(QStringLiteral("vCardView"))
            .setPicture(0,
                        forms::pictures::LoadResPicture(QStringLiteral("KV62VCARD32"), forms::pictures::Kind::Icon));
        const auto& T = prog().LanguageTexts;
        const QString tools = QStringLiteral("PLMTools");
        // InitActiveBar's tip tables leave out these four buttons, so their tips are set here. A
        // change of language texts therefore needs this method to run again as well.
        tool(tools, QStringLiteral("PLMClearMobileCal")).setToolTipText(T[955]);
        tool(tools, QStringLiteral("PLMComSettings")).setToolTipText(T[709]);
        tool(tools, QStringLiteral("PLMAbout")).setToolTipText(T[954]);
        tool(tools, QStringLiteral("PLMHelp")).setToolTipText(T[958]);
        // The status bar takes the phone's picture from these hidden images.
        ImageKV62.setPicture(forms::pictures::LoadResPicture(QStringLiteral("ImageKV62")));
        ImageKV62grau.setPicture(forms::pictures::LoadResPicture(QStringLiteral("ImageKV62grau")));
        ActiveBar21.RecalcLayout();
    });
}
