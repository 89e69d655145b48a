#include "plugins/sonaris/open_melody.h"

#include "platform/host/filedialog.h"
#include "platform/host/services.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "plugins/sonaris/tone_icons.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sonaris;

COpenMelodyDlg::COpenMelodyDlg(QWidget* parent, const QString& filter, const std::optional<QString>& tempFolder)
    : m_strings(PluginLanguageResource(kModuleName)), m_relay(std::make_unique<MciEndRelay>([this] { OnButtonStop(); })),
      m_preview(tempFolder ? std::optional(*tempFolder + PreviewName()) : std::nullopt)
{
    m_dialog = new QFileDialog(parent);
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_dialog->setNameFilters(host::FileDialog::nameFilters(filter));
    m_dialog->setDirectory(host::fileDialogStartFolder());
    m_dialog->setWindowTitle(m_strings.LoadString(IDS_OPEN_MELODY));

    auto* box = new QWidget(m_dialog);
    auto* column = new QVBoxLayout(box);
    auto* picture = new QLabel(box);
    picture->setFrameShape(QFrame::Box);
    picture->setPixmap(pcPlayPicture().pixmap(32, 32));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(44, 36);
    column->addWidget(picture);
    m_play = new QPushButton(moduleIcon(IDI_PLAY), QString(), box);
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setToolTip(m_strings.LoadString(IDC_PLAY));
    m_stop = new QPushButton(moduleIcon(IDI_STOP), QString(), box);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setToolTip(m_strings.LoadString(IDC_STOP));
    column->addWidget(m_play);
    column->addWidget(m_stop);
    column->addStretch();
    if (auto* grid = qobject_cast<QGridLayout*>(m_dialog->layout()))
        grid->addWidget(box, 0, grid->columnCount(), grid->rowCount(), 1);
    host::fitFileDialogColumns(*m_dialog);
    QObject::connect(m_play, &QPushButton::clicked, m_dialog, [this] { OnButtonPlay(); });
    QObject::connect(m_stop, &QPushButton::clicked, m_dialog, [this] { OnButtonStop(); });
    SetNotifyWindow(m_relay.get());
    EnablePlay(1);
}

COpenMelodyDlg::~COpenMelodyDlg()
{
    // The device closes before the relay goes: no end arrives afterwards.
    Stop();
    delete m_dialog.data();
}

bool COpenMelodyDlg::DoModal()
{
    const bool ok = m_dialog->exec() == QDialog::Accepted && !GetPathName().isEmpty();
    Stop();
    EnablePlay(1);
    if (ok)
        host::keepChosenFolder(GetPathName());
    return ok;
}

QString COpenMelodyDlg::GetPathName() const
{
    return m_dialog ? m_dialog->selectedFiles().value(0) : QString();
}

void COpenMelodyDlg::EnablePlay(int enable)
{
    m_play->setEnabled(enable != 0);
    m_stop->setEnabled(enable == 0);
}

void COpenMelodyDlg::OnButtonPlay()
{
    // A fresh copy of the file selected now; a file that cannot be copied,
    // or no temporary folder for the copy, plays nothing.
    Stop();
    if (!m_preview)
        return;
    const QString& preview = *m_preview;
    const QString selected = GetPathName();
    QFile::setPermissions(preview, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(preview);
    if (selected.isEmpty() || !QFile::copy(selected, preview))
        return;
    SetFile(preview);
    QFile::setPermissions(preview, QFile::ReadOwner | QFile::WriteOwner);
    if (Play())
        EnablePlay(0);
}

void COpenMelodyDlg::OnButtonStop()
{
    Stop();
    EnablePlay(1);
}
