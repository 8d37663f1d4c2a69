#include "filedialog.h"
#include "ui_filedialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTextCodec>
#include <QTextDecoder>
#include <memory>

#include "dialogs/dialogstate.h"
#include "engine/searchlog.h"
#include "platform/inicopy.h"
#include "platform/ownfileread.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

namespace {

const int previewLength = 1024;
// Enough bytes for previewLength characters in any of the log encodings.
const qint64 previewBytes = 8 * previewLength;

} // namespace

bool fileDialog::chooseFile(const QString &startFolder, QString *path, QWidget *parent)
{
    fileDialog dialog(startFolder, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.writeSettings();
    if (accepted)
        *path = dialog.chosenPath();
    return accepted;
}

fileDialog::fileDialog(const QString &startFolder, QWidget *parent)
    : QDialog(parent)
    , folder(appFolder())
    , ui(new Ui::fileDialog)
    , dirModel(new QFileSystemModel(this))
    , fileModel(new QFileSystemModel(this))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The whole file system: on this platform its root holds every drive.
    dirModel->setRootPath(QString());
    dirModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    ui->treeView->setModel(dirModel);
    ui->treeView->setHeaderHidden(true);
    ui->treeView->resizeColumnToContents(0);
    ui->treeView->setColumnWidth(0, 200);
    for (int column = 1; column <= 3; ++column)
        ui->treeView->hideColumn(column);
    const QModelIndex start = dirModel->index(startFolder);
    if (start.isValid()) {
        ui->treeView->setCurrentIndex(start);
        ui->treeView->expand(start);
        ui->treeView->scrollTo(start);
        followStartFolder(QDir::cleanPath(dirModel->filePath(start)));
    }

    fileModel->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    ui->fileView->setModel(fileModel);
    ui->fileView->resizeColumnToContents(0);
    ui->fileView->setColumnWidth(0, 200);
    ui->fileView->setRootIsDecorated(false);
    showFolder(startFolder);
    connect(ui->fileView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &fileDialog::currentChanged);

    readSettings();

    const ConfigStore &store = ConfigStore::instance();
    ui->plainTextEdit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: %1 ; background-color: %2 ; selection-color: %3; "
                       "selection-background-color: %4;}")
            .arg(store.forecolor.name(), store.backcolor.name(), store.hlforecolor.name(),
                 store.hlbackcolor.name()));
    ui->plainTextEdit->setFont(store.textFont);
}

fileDialog::~fileDialog()
{
    delete ui;
}

QString fileDialog::previewText(const QString &path)
{
    // Read as the program's own files are: a fifo or device is refused, not
    // waited on.
    QByteArray bytes;
    if (OwnFileRead::readStart(path, previewBytes, &bytes, OwnFileRead::Quiet) != OwnFileRead::Read)
        return (tr("%1 プレビューできません。").arg(path) + QLatin1Char('\n') + OwnFileRead::lastMessage())
            .trimmed();
    QTextCodec *codec
        = SearchLog::codecFor(bytes.constData(), bytes.size(), ConfigStore::instance().newfile_detectsize);
    // A decoder keeps a character cut off at the end of the bytes to itself.
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    QString text = decoder->toUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.left(previewLength);
}

// The model lists the folders in the background: the start folder's row is
// there at once, but where it lies is known only as each folder above it is
// listed and sorted (the model sorts a moment after a listing, moving the
// rows again), and the scroll made at the start leaves it out of sight. Each
// listing of a folder on its way, and each reordering of the rows, scrolls it
// into view again, until the user clicks in the tree.
void fileDialog::followStartFolder(const QString &startPath)
{
    const auto again = [this, startPath]() { ui->treeView->scrollTo(dirModel->index(startPath)); };
    const QList<QMetaObject::Connection> follows{
        connect(dirModel, &QFileSystemModel::directoryLoaded, this,
                [startPath, again](const QString &loaded) {
                    const QString folder = QDir::cleanPath(loaded);
                    if (folder == startPath || startPath.startsWith(folder == "/" ? folder : folder + '/'))
                        again();
                }),
        connect(dirModel, &QAbstractItemModel::layoutChanged, this, again),
        connect(dirModel, &QAbstractItemModel::rowsInserted, this, again),
    };
    connect(ui->treeView, &QAbstractItemView::pressed, this, [follows]() {
        for (const QMetaObject::Connection &follow : follows)
            disconnect(follow);
    });
}

void fileDialog::currentChanged(const QModelIndex &current, const QModelIndex &)
{
    QString text;
    if (current.isValid() && !fileModel->isDir(current))
        text = previewText(fileModel->fileInfo(current).absoluteFilePath());
    ui->plainTextEdit->setPlainText(text);
}

// Only a click changes the file list: moving through the tree with the
// keyboard leaves it as it is.
void fileDialog::on_treeView_clicked(const QModelIndex &index)
{
    showFolder(dirModel->filePath(index));
}

void fileDialog::on_fileView_doubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (fileModel->isDir(index)) {
        const QString path = fileModel->filePath(index);
        ui->treeView->setCurrentIndex(dirModel->setRootPath(path));
        showFolder(path);
        return;
    }
    ui->fileView->setCurrentIndex(index);
    accept();
}

void fileDialog::showFolder(const QString &folderPath)
{
    ui->fileView->setRootIndex(fileModel->setRootPath(folderPath));
}

// The ini file is read through a copy (IniCopy), and what it holds is
// checked before the toolkit sees it: a damaged state is ignored.
void fileDialog::readSettings()
{
    const IniCopy copy(folder + "fileDialog.ini");
    QSettings ini(copy.path(), QSettings::IniFormat);
    const QSize screen = screenSize();
    resize(DialogState::soundSize(ini.value("size"), QSize(800, 700), screen));
    DialogState::restoreSplitter(ui->splitterV, ini.value("splitterV").toByteArray(), screen);
    DialogState::restoreSplitter(ui->splitterH, ini.value("splitterH").toByteArray(), screen);
}

void fileDialog::writeSettings()
{
    IniCopy copy(folder + "fileDialog.ini");
    {
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setValue("pos", pos());
        ini.setValue("size", size());
        ini.setValue("splitterV", ui->splitterV->saveState());
        ini.setValue("splitterH", ui->splitterH->saveState());
    }
    copy.commit();
}

QSize fileDialog::screenSize() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(800, 700);
}

QString fileDialog::chosenPath() const
{
    const QModelIndex current = ui->fileView->currentIndex();
    if (!current.isValid())
        return QString();
    return fileModel->fileInfo(current).absoluteFilePath();
}
