#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSizeGrip>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dialogs/assisttextedit.h"
#include "dialogs/userassist.h"
#include "dialogs/userassistwindow.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

Q_DECLARE_METATYPE(QRect)

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The dialog the balloons belong to: a field above a list.
struct Owner
{
    Owner()
    {
        dialog.setGeometry(600, 300, 400, 300);
        field = new QLineEdit(&dialog);
        field->setObjectName("lineEdit");
        field->setGeometry(10, 10, 200, 24);
        list = new QTableView(&dialog);
        list->setObjectName("tableView");
        list->setGeometry(10, 50, 380, 240);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qWarning("owner not exposed");
    }

    QList<UserAssistWindow *> balloons() const
    {
        QList<UserAssistWindow *> shown;
        for (UserAssistWindow *w : dialog.findChildren<UserAssistWindow *>())
            if (w->isVisible())
                shown << w;
        return shown;
    }
    // A widget's rectangle on the screen.
    static QRect onScreen(QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    QDialog dialog;
    QLineEdit *field;
    QTableView *list;
};

QWidget *connectorOf(UserAssistWindow *balloon)
{
    return balloon->findChild<QWidget *>("connector");
}

QWidget *textOf(UserAssistWindow *balloon)
{
    return balloon->findChild<AssistTextEdit *>()->viewport();
}

// Presses the left button in the balloon's text, moves the mouse by
// `by` and lets go.
void drag(UserAssistWindow *balloon, const QPoint &by)
{
    QWidget *text = textOf(balloon);
    const QPoint at = text->rect().center();
    const QPoint global = text->mapToGlobal(at);
    QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &move);
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, at + by);
}

// How the line of a connector runs, read from its pixels: "falling" when
// it is lower at the right end than at the left, "rising" otherwise.
QString lineOf(QWidget *connector)
{
    const QImage image = connector->findChild<QLabel *>()->pixmap(Qt::ReturnByValue).toImage();
    auto rowAt = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return y;
        return -1;
    };
    const int left = rowAt(image.width() / 4), right = rowAt(image.width() * 3 / 4);
    if (left < 0 || right < 0)
        return "no line";
    return right > left ? "falling" : "rising";
}

} // namespace

class tst_Assist : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoGroupsOpenTwoBalloonsBesideTheirWidgets();
    void connectorRuns_data();
    void connectorRuns();
    void zeroWidthConnectorIsTwoPixels();
    void overlappingBalloonDrawsNoLine();
    void dragRewritesTheOffsetAndReopeningPutsItThere();
    void sizeGripRewritesTheSize();
    void balloonsFollowTheOwner();
    void resizingTheOwnerClosesTheSet();
    void unusableWindowGivesTheMessageAndNoBalloon_data();
    void unusableWindowGivesTheMessageAndNoBalloon();
    void missingHelpFileOpensNothing();
    void linkOpensTheFileFromTheApplicationFolder_data();
    void linkOpensTheFileFromTheApplicationFolder();
    void outOfRangeWindowIsBoundedToTheScreen_data();
    void outOfRangeWindowIsBoundedToTheScreen();

private:
    QString windowValue(const QString &group) const;

    std::unique_ptr<QTemporaryDir> appDir;
    QString help;
};

void tst_Assist::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    ConfigStore::instance().readSettings(appFolder());
    help = appFolder() + "test.help";
}

void tst_Assist::cleanup()
{
    AssistTextEdit::setLinkOpener({});
    appDir.reset();
}

QString tst_Assist::windowValue(const QString &group) const
{
    QSettings file(help, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.value(group + "/window").toStringList().join(',');
}

void tst_Assist::twoGroupsOpenTwoBalloonsBesideTheirWidgets()
{
    writeFile(help, "[lineEdit]\n"
                    "window=-250, 0, 200, 80\n"
                    "backColor=#fff6dc\n"
                    "textColor=#202020\n"
                    "text2=\"B, C\"\n"
                    "text1=\"<b>A</b>\"\n"
                    "[tableView]\n"
                    "window=420, 150, 200, 100\n"
                    "text=\"list\"\n");
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 2);

    // In the order of the groups, each at its offset from its widget.
    const QList<UserAssistWindow *> balloons = owner.balloons();
    const QRect field = Owner::onScreen(owner.field);
    const QRect list = Owner::onScreen(owner.list);
    QCOMPARE(balloons.at(0)->geometry(), QRect(field.topLeft() + QPoint(-250, 0), QSize(200, 80)));
    QCOMPARE(balloons.at(1)->geometry(), QRect(list.topLeft() + QPoint(420, 150), QSize(200, 100)));

    // The pieces in the order of their keys, joined as they are.
    auto *text = balloons.at(0)->findChild<AssistTextEdit *>();
    QCOMPARE(text->toPlainText(), QString("AB, C"));
    QVERIFY(text->document()->firstBlock().charFormat().fontWeight() > QFont::Normal
            || text->toHtml().contains("font-weight:600"));

    // Colours from the group, or from the settings where it names none.
    auto backOf = [](UserAssistWindow *w) {
        return w->grab().toImage().pixelColor(w->width() / 2, w->height() - 12);
    };
    QCOMPARE(backOf(balloons.at(0)), QColor("#fff6dc"));
    QCOMPARE(backOf(balloons.at(1)), ConfigStore::instance().assistWinBackColor);

    // Beside its widget a line joins the two centre heights: up to the
    // field from the balloon lower on its left, down to the balloon lower on
    // the list's right.
    QWidget *line0 = connectorOf(balloons.at(0));
    QWidget *line1 = connectorOf(balloons.at(1));
    QVERIFY(line0 && line0->isVisible());
    QVERIFY(line1 && line1->isVisible());
    QCOMPARE(line0->geometry(), QRect(field.left() - 50, field.top() + 12, 50, 28));
    QCOMPARE(lineOf(line0), QString("rising"));
    QCOMPARE(line1->geometry(), QRect(list.left() + 380, list.top() + 120, 40, 80));
    QCOMPARE(lineOf(line1), QString("falling"));

    // Showing settled the sizes, which were written back unchanged.
    QCOMPARE(windowValue("lineEdit"), QString("-250,0,200,80"));
    QCOMPARE(windowValue("tableView"), QString("420,150,200,100"));
}

void tst_Assist::connectorRuns_data()
{
    QTest::addColumn<QRect>("balloon");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("falling");

    // Centres of the target: (150, 120).
    const QRect t(100, 100, 100, 40);
    QTest::newRow("left, higher") << QRect(0, 0, 50, 40) << t << true << QRect(50, 20, 50, 100) << true;
    QTest::newRow("left, lower") << QRect(0, 200, 50, 40) << t << true << QRect(50, 120, 50, 100) << false;
    QTest::newRow("left, level: 2 px high")
        << QRect(0, 100, 50, 40) << t << true << QRect(50, 120, 50, 2) << false;
    QTest::newRow("right, higher") << QRect(250, 0, 50, 40) << t << true << QRect(200, 20, 50, 100) << false;
    QTest::newRow("right, lower") << QRect(250, 200, 50, 40) << t << true << QRect(200, 120, 50, 100) << true;
    // Above or below, the closest pair of tenths of the facing edges.
    QTest::newRow("above, edges meet: 2 px wide")
        << QRect(100, 0, 100, 50) << t << true << QRect(170, 50, 2, 50) << true;
    QTest::newRow("below, left of centre")
        << QRect(60, 200, 120, 50) << t << true << QRect(144, 140, 6, 60) << false;
    QTest::newRow("below, right of centre")
        << QRect(160, 200, 120, 50) << t << true << QRect(184, 140, 4, 60) << true;
    QTest::newRow("above, right of centre")
        << QRect(160, 0, 120, 50) << t << true << QRect(184, 50, 4, 50) << false;
    QTest::newRow("overlapping") << QRect(120, 110, 50, 20) << t << false << QRect() << true;
    // One pixel of room to the left and top counts as touching.
    QTest::newRow("touching the corner") << QRect(200, 140, 50, 40) << t << false << QRect() << true;
    QTest::newRow("no target: towards the origin")
        << QRect(100, 100, 50, 40) << QRect() << true << QRect(0, 0, 100, 120) << true;
}

void tst_Assist::connectorRuns()
{
    QFETCH(QRect, balloon);
    QFETCH(QRect, target);
    QFETCH(bool, drawn);
    QFETCH(QRect, box);
    QFETCH(bool, falling);
    const AssistConnector line = UserAssistWindow::connectorFor(balloon, target);
    QCOMPARE(line.drawn, drawn);
    if (!drawn)
        return;
    QCOMPARE(line.box, box);
    QCOMPARE(line.falling, falling);
}

void tst_Assist::zeroWidthConnectorIsTwoPixels()
{
    // Right above the field and as wide: the facing edges meet.
    writeFile(help, "[lineEdit]\nwindow=0, -60, 200, 40\n");
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    QWidget *line = connectorOf(owner.balloons().at(0));
    QVERIFY(line && line->isVisible());
    const QRect field = Owner::onScreen(owner.field);
    QCOMPARE(line->geometry(), QRect(field.left() + 140, field.top() - 20, 2, 20));
    QCOMPARE(line->findChild<QLabel *>()->pixmap(Qt::ReturnByValue).size(), QSize(2, 20));
}

void tst_Assist::overlappingBalloonDrawsNoLine()
{
    writeFile(help, "[tableView]\nwindow=5, 5, 100, 50\n");
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    UserAssistWindow *balloon = owner.balloons().at(0);
    QVERIFY(!connectorOf(balloon));
    // Dragged out of the list, it gets its line.
    drag(balloon, QPoint(-200, 0));
    QWidget *line = connectorOf(balloon);
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->geometry().right() + 1, Owner::onScreen(owner.list).left());
}

void tst_Assist::dragRewritesTheOffsetAndReopeningPutsItThere()
{
    writeFile(help, "[lineEdit]\nwindow=-250, 0, 200, 80\ntext=\"drag me\"\n"
                    "[tableView]\nwindow=420, 20, 200, 100\n");
    Owner owner;
    const QRect field = Owner::onScreen(owner.field);
    {
        UserAssist assist(help, &owner.dialog);
        QTRY_COMPARE(owner.balloons().size(), 2);
        UserAssistWindow *balloon = owner.balloons().at(0);
        drag(balloon, QPoint(50, 0));
        QCOMPARE(balloon->pos(), field.topLeft() + QPoint(-200, 0));
        QCOMPARE(windowValue("lineEdit"), QString("-200,0,200,80"));
        QCOMPARE(windowValue("tableView"), QString("420,20,200,100"));
        // Its right edge now touches the field's left: the line joins the
        // facing tenths instead.
        QCOMPARE(connectorOf(balloon)->geometry(),
                 UserAssistWindow::connectorFor(balloon->geometry(), field).box);
        // The text pieces are still in the file.
        QSettings file(help, QSettings::IniFormat);
        QCOMPARE(file.value("lineEdit/text").toString(), QString("drag me"));
    }
    QCOMPARE(owner.balloons().size(), 0);
    UserAssist again(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 2);
    QCOMPARE(owner.balloons().at(0)->pos(), field.topLeft() + QPoint(-200, 0));
}

void tst_Assist::sizeGripRewritesTheSize()
{
    writeFile(help, "[lineEdit]\nwindow=-250, 0, 200, 80\n");
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    UserAssistWindow *balloon = owner.balloons().at(0);
    auto *grip = balloon->findChild<QSizeGrip *>();
    QVERIFY(grip && grip->isVisible());
    const QPoint at = grip->rect().center();
    const QPoint global = grip->mapToGlobal(at);
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(40, 30), global + QPoint(40, 30), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 30));
    QTRY_COMPARE(balloon->size(), QSize(240, 110));
    QCOMPARE(balloon->findChild<AssistTextEdit *>()->parentWidget()->size(), QSize(240, 110));
    QCOMPARE(windowValue("lineEdit"), QString("-250,0,240,110"));
}

void tst_Assist::balloonsFollowTheOwner()
{
    writeFile(help, "[lineEdit]\nwindow=-250, 0, 200, 80\n");
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    UserAssistWindow *balloon = owner.balloons().at(0);
    const QPoint before = balloon->pos();
    const QPoint lineBefore = connectorOf(balloon)->pos();

    owner.dialog.move(owner.dialog.pos() + QPoint(30, 40));
    QTRY_COMPARE(balloon->pos(), before + QPoint(30, 40));
    QCOMPARE(connectorOf(balloon)->pos(), lineBefore + QPoint(30, 40));
    // A click measures the place from where the field is now, so the
    // offset stays what it was.
    QWidget *text = textOf(balloon);
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    QCOMPARE(windowValue("lineEdit"), QString("-250,0,200,80"));
    QCOMPARE(connectorOf(balloon)->pos(), lineBefore + QPoint(30, 40));
}

void tst_Assist::resizingTheOwnerClosesTheSet()
{
    writeFile(help, "[lineEdit]\nwindow=-250, 0, 200, 80\n[tableView]\nwindow=420, 20, 200, 100\n");
    Owner owner;
    // The owner's part, as the input dialog plays it: close the set and
    // delete it while its signal is being delivered.
    QPointer<UserAssist> assist = new UserAssist(help, &owner.dialog);
    int asked = 0;
    connect(assist, &UserAssist::UserAssistClose, &owner.dialog, [&] {
        ++asked;
        assist->AllClose();
        delete assist;
    });
    QTRY_COMPARE(owner.balloons().size(), 2);
    QList<QPointer<QWidget>> lines;
    for (UserAssistWindow *w : owner.balloons())
        lines << connectorOf(w);

    owner.dialog.resize(420, 320);
    QTRY_VERIFY(!assist);
    QCOMPARE(asked, 1);
    QCOMPARE(owner.balloons().size(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(owner.dialog.findChildren<UserAssistWindow *>().isEmpty());
    for (const QPointer<QWidget> &line : lines)
        QVERIFY(!line);
}

void tst_Assist::unusableWindowGivesTheMessageAndNoBalloon_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::newRow("no window") << QByteArray("backColor=#123456\ntext=\"x\"\n");
    QTest::newRow("empty window") << QByteArray("window=\ntext=\"x\"\n");
    QTest::newRow("three numbers") << QByteArray("window=1, 2, 3\n");
    QTest::newRow("not numbers") << QByteArray("window=a, b, c, d\n");
}

void tst_Assist::unusableWindowGivesTheMessageAndNoBalloon()
{
    QFETCH(QByteArray, broken);
    // The good group comes first: its balloon is made and must go again.
    writeFile(help, "[lineEdit]\nwindow=-250, 0, 200, 80\n[tableView]\n" + broken);
    const QByteArray before = readFile(help);
    Owner owner;

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    UserAssist assist(help, &owner.dialog);
    QCOMPARE(title, QString("UserAssistWindow"));
    QCOMPARE(text, QString("window設定が見つかりません"));
    QCOMPARE(icon, QMessageBox::Critical);

    QTest::qWait(50);
    QVERIFY(owner.dialog.findChildren<UserAssistWindow *>().isEmpty());
    QCOMPARE(readFile(help), before);
}

void tst_Assist::missingHelpFileOpensNothing()
{
    Owner owner;
    bool asked = false;
    QTimer::singleShot(0, [&] { asked = QApplication::activeModalWidget() != nullptr; });
    UserAssist assist(appFolder() + "none.help", &owner.dialog);
    QTest::qWait(50);
    QVERIFY(!asked);
    QVERIFY(owner.dialog.findChildren<UserAssistWindow *>().isEmpty());
    QVERIFY(!QFile::exists(appFolder() + "none.help"));
}

void tst_Assist::linkOpensTheFileFromTheApplicationFolder_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("page") << "doc/help.html"
                          << "doc/help.html" << QString();
    QTest::newRow("page with a part") << "doc/help.html#keys"
                                      << "doc/help.html"
                                      << "keys";
}

void tst_Assist::linkOpensTheFileFromTheApplicationFolder()
{
    QFETCH(QString, href);
    QFETCH(QString, file);
    QFETCH(QString, fragment);
    writeFile(help, "[lineEdit]\nwindow=-300, 0, 280, 80\ntext=\"see <a href='" + href.toUtf8()
                        + "'>the page</a> for more\"\n");
    QList<QUrl> opened;
    AssistTextEdit::setLinkOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    Owner owner;
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    auto *text = owner.balloons().at(0)->findChild<AssistTextEdit *>();
    auto centreOf = [&](const QString &word) {
        QTextCursor c = text->document()->find(word);
        c.setPosition(c.selectionStart() + 1);
        return text->cursorRect(c).center();
    };
    const QPoint link = centreOf("page");
    QVERIFY(!text->anchorAt(link).isEmpty());

    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf("see"));
    QTest::mouseClick(text->viewport(), Qt::RightButton, Qt::NoModifier, link);
    QVERIFY(opened.isEmpty());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, link);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.at(0).isLocalFile());
    QCOMPARE(opened.at(0).toLocalFile(), appFolder() + file);
    QCOMPARE(opened.at(0).fragment(), fragment);
}

void tst_Assist::outOfRangeWindowIsBoundedToTheScreen_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("written");
    QFile fixture(QFINDTESTDATA("huge-window.help"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    const QString w = QString::number(screen.width()), h = QString::number(screen.height());
    QTest::newRow("larger than the screen")
        << fixture.readAll() << QPoint(0, 0) << screen << "0,0," + w + "," + h;
    QTest::newRow("offsets at the ends of int")
        << QByteArray("[lineEdit]\nwindow=2147483647, -2147483648, 100, 50\n")
        << QPoint(screen.width(), -screen.height()) << QSize(100, 50) << w + ",-" + h + ",100,50";
    QTest::newRow("no size")
        << QByteArray("[lineEdit]\nwindow=-250, 0, 0, -40\n") << QPoint(-250, 0)
        << QSize(UserAssistWindow::minimumSide, UserAssistWindow::minimumSide) << QString("-250,0,1,1");
}

// Whatever a help file says, a balloon is no larger than the screen, lies
// within a screen's width and height of its widget, and what it writes back
// reads the same the next time.
void tst_Assist::outOfRangeWindowIsBoundedToTheScreen()
{
    QFETCH(QByteArray, file);
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    QFETCH(QString, written);
    writeFile(help, file);
    Owner owner;
    const QRect field = Owner::onScreen(owner.field);
    UserAssist assist(help, &owner.dialog);
    QTRY_COMPARE(owner.balloons().size(), 1);
    UserAssistWindow *balloon = owner.balloons().at(0);
    QTRY_COMPARE(balloon->geometry(), QRect(field.topLeft() + offset, size));
    QTRY_COMPARE(windowValue("lineEdit"), written);
}

QTEST_MAIN(tst_Assist)
#include "tst_assist.moc"
