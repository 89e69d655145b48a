// The options dialog's OK: every control back into the settings, the
// changes that need more than a new value, and the save.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/allgemein_mobileentries.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/options/options_languages.h"
#include "pelmora/phone/mobile_status.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"

namespace {

// One step of OK: a failure leaves its setting as it was and the next step runs.
template <class Body> void step(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// Options are numbered from 1 in list order: with only fuellt_Option on, SyncTyp becomes 2. When
// none is on, the caller's fallback comes back. The callers pass the current setting, so an empty
// group leaves it unchanged. The order of each list is therefore part of the stored format.
int16_t firstSelected(std::initializer_list<forms::OptionButton*> options, int16_t none)
{
    int16_t value = 1;
    for (forms::OptionButton* o : options) {
        if (o->Value())
            return value;
        ++value;
    }
    return none;
}

int16_t kindMask(const std::array<forms::CheckBox*, 7>& boxes)
{
    // Box i owns bit i: boxes 0 and 2 checked give 1 + 4 = 5, and all seven give 127. Any value
    // other than 1 counts as unchecked. Reordering the array would change the meaning of masks
    // already saved.
    int16_t mask = 0;
    for (std::size_t bit = 0; bit < boxes.size(); ++bit)
        if (boxes[bit]->Value() == 1)
            mask = int16_t(mask | (1 << bit));
    return mask;
}

bool hasRows(const std::shared_ptr<adodb::Recordset>& table) { return table && table->RecordCount() > 0; }

// A number the text stands for; raises a type mismatch when it is none.
double numberOf(const QString& text)
{
    double value = 0;
    if (!vb::parseNumber(text, value))
        vb::Raise(vb::err::TypeMismatch);
    return value;
}

} // namespace

void Einstellungen::cmdOK_Click()
{
    // A range that cannot be taken keeps the dialog open, its reason told.
    if (!rangeTaken())
        return;
    // The order below matters: the queue questions need the old SaveTyp, the toolbar and font
    // steps need the new settings, and the registry save must come after all of them. A return
    // inside a step ends that step only.
    ProgramState& p = prog();
    const bool silent = p.GlobalCommandSilent != 0;
    const QString transferNow = p.LanguageTexts[708];

    // 1. Port: only a listed entry that was chosen replaces PORT; a stored
    // port the list does not hold (an adapter unplugged) stays until the
    // user picks another.
    step([&] {
        // A negative index means nothing is chosen, so PORT is kept.
        if (cboPort.ListIndex() < 0 || m_portShownInstead)
            return;
        const QString chosen = cboPort.List(cboPort.ListIndex());
        // Case alone is no change: "com3" against a stored "COM3" keeps both PORT and
        // RLXFileStore. A different port drops the store that belonged to the old one.
        if (QString::compare(chosen, p.PORT, Qt::CaseInsensitive) != 0) {
            p.PORT = chosen;
            p.RLXFileStore.reset();
        }
    });
    step([&] {
        p.SyncTyp = firstSelected({&ueberschreibt_Option, &fuellt_Option, &uebernimmt_Option, &abgleich_Option}, p.SyncTyp);
    });
    step([&] { p.SyncTermine = kindMask(syncKindBoxes()); });
    step([&] {
        p.SyncZeitraum = firstSelected({&Alarm_Option, &ab_heute_Option, &Einträge_von_bis_Option, &nächsten_Option}, p.SyncZeitraum);
    });
    step([&] {
        // Text that is not a number leaves the stored count alone, and so does a number whose
        // conversion raises, because the assignment is then never reached.
        if (vb::IsNumeric(Alarm_Anzahl.Text()))
            p.SyncAlarmAnzahl = vb::CInt(Alarm_Anzahl.Text());
    });
    step([&] {
        if (vb::IsNumeric(nächsten_anzahl.Text())) {
            const double value = numberOf(nächsten_anzahl.Text());
            // A negative entry becomes 1, while 0 is taken as it stands.
            p.SyncnaechstenAnzahl = value >= 0 ? vb::CInt(value) : int16_t(1);
        }
    });
    step([&] { p.SyncEintraegeab = ab_kalender_auswahl.DateValue(); });
    step([&] { p.SyncTageWochenMonate = int16_t(auswahl.ListIndex()); });
    step([&] {
        const oledate::Date from = von_date.DateValue();
        // The range includes its whole last day: an end of 3 March is stored as 3 March 23:59:59.
        // DatePart first removes any time already in the field, which would otherwise be added to
        // the end time and could push it into the next day.
        const oledate::Date to = oledate::DatePart(bis_date.DateValue()) + oledate::TimeSerial(23, 59, 59);
        // The two dates are joined by a tab, and dateGuard splits this string at that tab when it
        // has no remembered date to put back. Both sides must keep the same separator and order.
        p.SyncEintraegevonbis = oledate::CStr(from) + QLatin1Char('\t') + oledate::CStr(to);
    });

    // 10. A switch to immediate transfer while changes are queued. No keeps
    // the queue: nothing queued is lost, and the reads and clears offer it
    // again before they replace what the grids show.
    step([&] {
        // p.SaveTyp still holds the old mode here, 2 meaning that changes are queued. This step
        // must stay ahead of the one that stores the new mode, or the condition could never be
        // true.
        if (!(saveNow.Value() && p.SaveTyp == 2 && (hasRows(p.CalendarPendingRecordset) || hasRows(p.ContactPendingRecordset))))
            return;
        if (msgbox::MsgBox(transferNow, msgbox::vbExclamation | msgbox::vbYesNo) == msgbox::vbYes) {
            Hide();
            if (p.OptionsTransfers) {
                p.OptionsTransfers->TransfervCal();
                p.OptionsTransfers->TransfervCard();
            }
        }
    });
    step([&] {
        // With neither button on, the stored mode stays.
        if (saveNow.Value())
            p.SaveTyp = 1;
        else if (saveLater.Value())
            p.SaveTyp = 2;
    });
    step([&] {
        const QString t = Puffer_Anzahl.Text();
        if (!vb::IsNumeric(t) || numberOf(t) < 0)
            return;
        // The limit is what remains after the reserve: a capacity of 500 with 20 kept free gives
        // 480. The reserve is stored first because the limit is computed from it.
        p.freeMobileEntries = vb::CInt(numberOf(t));
        p.GlobalMaxMobileEntries = vb::sub16(p.MobileCapacity, p.freeMobileEntries);
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    });

    OptionsOutlookLink* outlook = p.OptionsOutlook;
    bool folders = false;
    // If there is no link or a query raises, folders stays false and the whole folder block is
    // skipped. Inside the block the outlook pointer is therefore known to be set.
    step([&] { folders = outlook && outlook->folderCount() > 0 && outlook->available(); });
    if (folders) {
        step([&] {
            // The contact queue is looked at afresh, whatever the save mode, and before another
            // folder is opened below, so the question concerns changes made under the previous
            // folder.
            if (hasRows(p.ContactPendingRecordset)
                && msgbox::MsgBox(transferNow, msgbox::vbExclamation | msgbox::vbYesNo) == msgbox::vbYes && p.OptionsTransfers)
                p.OptionsTransfers->TransfertoMobile();
        });
        step([&] {
            if (outlook->applicationSet())
                outlook->openFolder(FolderComboBox.ListIndex());
        });
        step([&] {
            // Read after openFolder, so the four fields describe the folder that is current now.
            // They come from one result: if the call raises, none of them changes.
            const OptionsFolder folder = outlook->currentFolder();
            p.FolderParent = folder.Parent;
            p.FolderName = folder.Name;
            p.FolderEntryID = folder.EntryID;
            p.FolderStoreID = folder.StoreID;
        });
    }

    if (!silent) {
        step([&] {
            p.ReadOnStart = ReadOnStart.Value();
            p.ReadOnStartvCard = ReadonStartvCard.Value();
            p.Autodel = autodel_check.Value();
            p.Sync = sync_check.Value();
        });
        step([&] {
            // English is the result when no language button is on.
            QString code = OptionsLanguages::English;
            const auto& rows = OptionsLanguages::all();
            // Button i belongs to row i of the language table, so both lists must keep the same
            // order and the first button that is on wins.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (languageOptions[i].Value()) {
                    code = rows[i].code;
                    break;
                }
            if (code == p.Sprache)
                return;
            // Code and library path are both set before the texts are reloaded, since neither
            // loading call below is handed them.
            p.Sprache = code;
            p.LanguageLibraryPath = SprachenStrings::libraryPath(code);
            if (p.OptionsMain)
                p.OptionsMain->SetLanguage();
            else
                trappedVoid("Allgemein", "SetLanguage", [] { SprachenStrings::LoadLanguageTexts(); });
        });
        step([&] { p.DelDate = DTPicker1.DateValue(); });
        step([&] { p.DelOption = firstSelected({&loeschen_vor_option, &loeschen_letzten_option, &vergangene_option}, p.DelOption); });
        step([&] { p.DelTermine = kindMask(deleteKindBoxes()); });
        step([&] {
            if (vb::IsNumeric(loeschen_letzten_anzahl.Text()))
                p.DelAnzahl = vb::CInt(loeschen_letzten_anzahl.Text());
        });
        step([&] { p.DelSerie = serie_delete_check.Value(); });
        step([&] { p.FormFont = Font_auswahl.Text(); });
        // Text that is not a number raises here and keeps the old size, while the other font
        // settings, each in its own step, are still stored.
        step([&] { p.FormFontSize = numberOf(FontSize_Auswahl.Text()); });
        step([&] { p.FormFontIndex = int16_t(Font_auswahl.ListIndex()); });
        step([&] { p.FormFontSizeIndex = int16_t(FontSize_Auswahl.ListIndex()); });
        step([&] { Allgemein::MobileEntriesPruefung(); });
        step([&] {
            OptionsMainLink* main = p.OptionsMain;
            if (!main)
                return;
            const QString tools = QStringLiteral("PLMTools");
            const QString menu = QStringLiteral("PLMOrganizerMenu");
            const QString autoSync = QStringLiteral("PLMAutoSync");
            if (p.Sync == 1) {
                main->setToolVisible(tools, autoSync, true);
                main->setToolVisible(menu, autoSync, true);
                main->setToolEnabled(tools, autoSync, p.MobileInfoRead != 0);
                main->setToolEnabled(menu, autoSync, p.MobileInfoRead != 0);
            } else {
                main->setToolVisible(tools, autoSync, false);
                main->setToolVisible(menu, autoSync, false);
            }
            if (p.SaveTyp == 1) {
                main->setToolVisible(tools, QStringLiteral("PLMSave"), false);
                if (p.MobileInfoRead != 0)
                    main->setToolEnabled(tools, autoSync, true);
                main->setToolEnabled(menu, autoSync, true);
            } else {
                // This overrides the enabling done for Sync above: with Sync 1 and SaveTyp 2,
                // PLMAutoSync is visible but disabled, and PLMSave is shown.
                main->setToolVisible(tools, QStringLiteral("PLMSave"), true);
                main->setToolEnabled(tools, autoSync, false);
                main->setToolEnabled(menu, autoSync, false);
            }
        });
        step([&] { Hide(); });
        step([&] {
            if (FolderComboBox.Text() != p.FolderListText && p.OptionsMain)
                p.OptionsMain->ReadOrganizerCard();
        });
        step([&] {
            if (p.FontChanged == 0 && p.FontSizeChanged == 0)
                return;
            // Uses the font name and size stored by the steps above, so it has to follow them. The
            // main window is told only after the font has been fetched.
            Allgemein::getFont(p.FormFont, p.FormFontSize, p.UserSizeFont, p.UserFont);
            if (p.OptionsMain)
                p.OptionsMain->applyUserFont();
        });
    }

    // Runs in silent mode too, and after every setting has had its step, so the save sees the new
    // values along with those that were kept.
    step([&] { Registry_funktions::RegValSet(false); });
    step([&] {
        if (silent)
            setVisible(false);
        Unload();
    });
}
