/*
 * Runs Qt's own file dialog behind the framework's interface. DoModal sets up a local QFileDialog,
 * points m_dialog at it, connects its signals and lets either the responder or the modal loop
 * answer. The signals keep m_path current during the run, and the final result depends on it: IDOK
 * needs a path. After IDOK the file's folder becomes the current folder, where the next dialog
 * starts. The helper classes rewrite sizes and times in the default locale and widen the dialog
 * for long names.
 */
#include "platform/host/filedialog.h"

#include "platform/host/services.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace host {

namespace {

// One responder serves the whole process, constructed on first use; while it is empty, DoModal
// runs the modal loop.
FileDialogResponder& responder()
{
    static FileDialogResponder r;
    return r;
}

} // namespace

void setFileDialogResponder(FileDialogResponder r)
{
    responder() = std::move(r);
}

// The base is initialised before the members, so Dialog gets its copy of childTemplate before the
// last initialiser moves from it.
FileDialog::FileDialog(bool openFileDialog, QString defaultExt, QString fileName, uint32_t flags, QString filter,
                       Window* parent, DialogTemplate childTemplate)
    : Dialog(childTemplate), m_open(openFileDialog), m_defaultExt(std::move(defaultExt)),
      m_fileName(std::move(fileName)), m_flags(flags), m_filter(std::move(filter)), m_owner(parent),
      m_child(std::move(childTemplate))
{
}

FileDialog::~FileDialog()
{
    DestroyWindow();
}

QString FileDialog::GetFileName() const
{
    return QFileInfo(m_path).fileName();
}

// Names and patterns alternate, and a pair of empty parts ends the list. "Pictures
// (*.bmp)|*.bmp;*.jpg|All|*.*||" gives "Pictures (*.bmp *.jpg)" and "All (*.*)".
QStringList FileDialog::nameFilters(const QString& filter)
{
    QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString name = parts[i].trimmed();
        // A text that ends in its patterns ("Images (*.bmp, *.jpg)") shows
        // them once, as the patterns themselves.
        const qsizetype open = name.lastIndexOf(u'(');
        // A parenthesis at position 0 is not cut off, since no name would be left; "(x)" becomes
        // "[x]" below.
        if (open > 0 && name.endsWith(u')'))
            name = name.left(open).trimmed();
        // Qt reads the patterns from the last parentheses of the entry.
        name.replace(u'(', u'[').replace(u')', u']');
        filters << name + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

void FileDialog::fileChanged(const QString& path)
{
    const QString full = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // selectFile calls this directly and the dialog's currentChanged signal may bring the same
    // path, so the comparison keeps one selection from notifying twice.
    if (full == m_path)
        return;
    m_path = full;
    // A folder is no choice of a file: it clears the path and OnFileNameChange is not called.
    if (QFileInfo(full).isDir()) {
        m_path.clear();
        return;
    }
    OnFileNameChange();
}

void FileDialog::selectFile(const QString& path)
{
    if (m_dialog)
        m_dialog->selectFile(path);
    fileChanged(path);
}

void FileDialog::enterFolder(const QString& folder)
{
    if (m_dialog)
        m_dialog->setDirectory(folder);
    // A selection in the old folder no longer counts, so a responder that returns IDOK without
    // selecting a file afterwards gets IDCANCEL from DoModal.
    m_path.clear();
    OnFolderChange();
}

namespace {

// The list's columns of a file's size and of the time it was changed.
constexpr int kSizeColumn = 1;
constexpr int kChangedColumn = 3;

// The list as the file system model gives it, but the sizes and times
// written as the default locale writes them, as the rest of the dialog is:
// the model writes them in the system's.
class ChangedInLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                // The file system model looks files up by its own indexes, so the proxy's index is
                // mapped back first. A folder's size cell falls through to the model's own text.
                const QModelIndex file = mapToSource(index);
                if (index.column() == kChangedColumn)
                    return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
                if (index.column() == kSizeColumn && !files->isDir(file))
                    return QLocale().formattedDataSize(files->size(file));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Widens the dialog, within its screen, until the names in sight are whole:
// once it is shown and whenever a folder's names are known.
class NamesWhole : public QObject {
public:
    NamesWhole(QFileDialog& dialog, QTreeView& tree) : QObject(&dialog), m_dialog(dialog), m_tree(tree)
    {
        tree.installEventFilter(this);
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            connect(files, &QFileSystemModel::directoryLoaded, this, &NamesWhole::widen, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the event before the tree does, so the widening is queued until the show
        // has been handled. Returning false lets the event go on to the tree.
        if (watched == &m_tree && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &NamesWhole::widen, Qt::QueuedConnection);
        return false;
    }

private:
    void widen()
    {
        if (!m_tree.isVisible())
            return;
        // The layout is brought up to date first, so that the width hint covers the rows now in
        // sight. The cast is needed because QTreeView makes sizeHintForColumn protected while its
        // base class has it public.
        m_tree.doItemsLayout();
        const int lacking =
            static_cast<QAbstractItemView&>(m_tree).sizeHintForColumn(0) - m_tree.header()->sectionSize(0);
        if (lacking <= 0)
            return;
        QScreen* screen = m_dialog.screen() ? m_dialog.screen() : QGuiApplication::primaryScreen();
        const QRect room = screen->availableGeometry();
        // The dialog grows by what the name column lacks, up to nine tenths of the screen: 760
        // wide and lacking 200 on a 1000 pixel screen gives 900, not 960. It never shrinks here.
        const int width = std::min(m_dialog.width() + lacking, room.width() * 9 / 10);
        if (width <= m_dialog.width())
            return;
        m_dialog.resize(width, m_dialog.height());
        if (m_dialog.frameGeometry().right() > room.right())
            m_dialog.move(std::max(room.left(), room.right() - m_dialog.frameGeometry().width()), m_dialog.y());
    }

    QFileDialog& m_dialog;
    QTreeView& m_tree;
};

} // namespace

void fitFileDialogColumns(QFileDialog& dialog)
{
    dialog.setProxyModel(new ChangedInLocale(&dialog));
    for (auto* tree : dialog.findChildren<QTreeView*>()) {
        // With the last section not stretching, the name column takes all the spare width, so each
        // pixel the dialog gains goes to the names. NamesWhole relies on this.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        new NamesWhole(dialog, *tree);
    }
    dialog.resize(760, 440);
}

QString fileDialogStartFolder()
{
    return QDir::currentPath();
}

// The current folder belongs to the whole process, so other relative paths resolve against the new
// folder too. An empty name leaves it as it is.
void keepChosenFolder(const QString& chosenFile)
{
    if (!chosenFile.isEmpty())
        QDir::setCurrent(QFileInfo(chosenFile).absolutePath());
}

int FileDialog::DoModal()
{
    ensureApplication();
    QFileDialog dialog(m_owner ? m_owner->widget() : nullptr);
    // The proxy, the tree views and the grid layout used below exist only in Qt's widget dialog,
    // not in the platform's native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    dialog.setNameFilters(nameFilters(m_filter));
    if (!m_defaultExt.isEmpty())
        dialog.setDefaultSuffix(m_defaultExt);
    dialog.setDirectory(fileDialogStartFolder());
    fitFileDialogColumns(dialog);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    // The signals are connected after the set-up, so the starting folder and file name do not
    // reach the notification hooks. The dialog is their context object, which ends the connections
    // with it.
    m_dialog = &dialog;
    m_path.clear();
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString& p) { fileChanged(p); });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [this](const QString&) {
        m_path.clear();
        OnFolderChange();
    });
    // The child template's column right of the standard controls.
    if (!m_child.controls.empty() && Create(nullptr)) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            // Create made the child as a top-level window. Reparenting hides a widget, hence the
            // show below, and the fixed size keeps the layout from stretching it. It spans all
            // rows of a new last column.
            widget()->setParent(&dialog);
            widget()->setFixedSize(widget()->size());
            grid->addWidget(widget(), 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
            widget()->show();
        }
    }
    int result = IDCANCEL;
    if (responder()) {
        dialog.show();
        processMessages();
        result = responder()(*this);
    } else {
        result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
        // The selected files also cover a name typed by the user, which currentChanged does not
        // report, so they replace the path gathered from the signals.
        const QStringList chosen = dialog.selectedFiles();
        m_path = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).absoluteFilePath();
    }
    if (result != IDOK)
        result = IDCANCEL;
    if (result == IDOK && m_path.isEmpty())
        result = IDCANCEL;
    if (result == IDOK)
        keepChosenFolder(m_path);
    // The child's widget may now belong to the local dialog, so it is destroyed before that dialog
    // goes out of scope and deletes its children.
    DestroyWindow();
    m_dialog = nullptr;
    return result;
}

} // namespace host
