#pragma once
// COpenMelodyDlg: the melodies page's open dialog. Beside the file list it
// has Play and Stop, which preview the selected file on the PC from a copy
// in the plug-in's temporary folder.

#include "plugins/common/languageresource.h"
#include "plugins/sonaris/mci_end_relay.h"
#include "plugins/sonaris/engine/mci_player.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QPushButton;

class COpenMelodyDlg : public CMciPlayer {
public:
    // The dialog over the parent widget with the filter's "text|pattern|"
    // pairs; the preview copy is made in the temporary folder (without one
    // nothing is previewed).
    COpenMelodyDlg(QWidget* parent, const QString& filter, const std::optional<QString>& tempFolder);
    ~COpenMelodyDlg() override;

    // Runs the dialog; true when the user confirmed a file.
    bool DoModal();
    QString GetPathName() const;
    void EnablePlay(int enable);

    void OnButtonPlay();
    void OnButtonStop();

    // The preview copy's name in the temporary folder.
    static QString PreviewName() { return QStringLiteral("rtplayinfileopen.mid"); }

private:
    CLanguageResource m_strings;
    QPointer<QFileDialog> m_dialog;
    QPushButton* m_play = nullptr;
    QPushButton* m_stop = nullptr;
    std::unique_ptr<MciEndRelay> m_relay;
    std::optional<QString> m_preview;
};
