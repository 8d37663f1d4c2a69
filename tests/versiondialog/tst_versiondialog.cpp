#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/verupdialog.h"
#include "mainwindow/mainwindow.h"
#include "morfindversion.h"
#include "settings/appfolder.h"
#include "tests/dialogtest.h"

namespace {

// What the dialog showed, read while it was open.
struct Seen
{
    QString text;
    QString rendered;
    QString title;
    QString folders;
    bool textFits = false;
    bool iconShown = false;
    bool contextHelp = true;
    QStringList visibleExtras;
    bool open = false;
};

// Reads the next version dialog, then closes it with close(dialog).
void answerNextVersionDialog(Seen *seen, std::function<void(verupdialog *)> close)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, close]() {
        auto *dialog = qobject_cast<verupdialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        auto *label = dialog->findChild<QLabel *>("lblVertext");
        seen->text = label->text();
        seen->textFits
            = label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height();
        QTextDocument document;
        document.setHtml(label->text());
        seen->rendered = document.toPlainText();
        seen->title = dialog->windowTitle();
        seen->folders = dialog->findChild<QLabel *>("lblFolders")->text();
        const QLabel *icon = dialog->findChild<QLabel *>("label");
        const QImage shown = icon->pixmap(Qt::ReturnByValue).toImage();
        seen->iconShown = !shown.isNull() && shown == QPixmap(":icon/morfind@2x.png").toImage();
        seen->contextHelp = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
        for (const char *name : {"lblNewver", "progressBar", "btnVerup"}) {
            if (dialog->findChild<QWidget *>(name)->isVisible())
                seen->visibleExtras << name;
        }
        seen->open = true;
        close(dialog);
    });
    timer->start();
}

} // namespace

class tst_VersionDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void versionActionShowsTheBuildsText_data();
    void versionActionShowsTheBuildsText();
    void everyTextFitsAtTheDefaultSize();

private:
    std::unique_ptr<QTemporaryDir> appDir;
};

void tst_VersionDialog::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
}

void tst_VersionDialog::cleanup()
{
    appDir.reset();
}

void tst_VersionDialog::versionActionShowsTheBuildsText_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("closed with Escape") << true;
    QTest::newRow("closed with OK") << false;
}

// The version entry of the help menu opens the dialog with the build's
// version; Escape and OK both close it.
void tst_VersionDialog::versionActionShowsTheBuildsText()
{
    QFETCH(bool, byEscape);
    MainWindow window({}, {}, {});
    window.show();

    QAction *versionAction = nullptr;
    for (QAction *menu : window.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == QString("(&V) バージョン"))
                versionAction = action;
        }
    }
    QVERIFY(versionAction);

    Seen seen;
    answerNextVersionDialog(&seen, [byEscape](verupdialog *dialog) {
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    versionAction->trigger();

    QVERIFY(seen.open);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(seen.text, QString("<p>このプログラムは Ｑｔライブラリ(LGPL版)を使って開発しています。</p>"
                                "<p>日本語の文字コード変換には、Ｑｔを通して ICU "
                                "を利用させて頂いています。</p>"
                                "morfind ver %1 (C) morfind の開発者")
                            .arg(MORFIND_VERSION));
    QCOMPARE(seen.rendered,
             QString("このプログラムは Ｑｔライブラリ(LGPL版)を使って開発しています。\n"
                     "日本語の文字コード変換には、Ｑｔを通して ICU を利用させて頂いています。\n"
                     "morfind ver %1 (C) morfind の開発者")
                 .arg(MORFIND_VERSION));
    QCOMPARE(seen.title, QString("Version"));
    // The test's folder holds every file, as a portable copy's does.
    const QString folder = appDir->path() + "/";
    QCOMPARE(seen.folders, QString("設定と履歴: %1\n"
                                   "検索ログ: %1\n"
                                   "プログラムとデータ: %1（ポータブル）")
                               .arg(folder));
    QVERIFY(seen.iconShown);
    QVERIFY(seen.textFits);
    QVERIFY(!seen.contextHelp);
    QCOMPARE(seen.visibleExtras, QStringList());
    QVERIFY(window.isVisible());
}

// Both acknowledgement lines and the version line whole, as the window
// opens the dialog.
void tst_VersionDialog::everyTextFitsAtTheDefaultSize()
{
    const DesktopLook look;
    verupdialog dialog("morfind", MORFIND_VERSION, QPixmap(":icon/morfind.png"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(clippedTexts(&dialog), QString());
}

QTEST_MAIN(tst_VersionDialog)
#include "tst_versiondialog.moc"
