#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTranslator>
#include <QtTest>

#include "app/appstartup.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/textcontrast.h"

// The start-up steps main() and the window's constructor run before any search.
class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void unicodeMap_data();
    void unicodeMap();
    void unicodeMapIsSetForTheProcess();
    void styleSheetRewrite();
    void styleSheetInstalledFromAppFolder();
    void startKeyword_data();
    void startKeyword();
    void handOffRoundTrip();
    void handOffMissingGivesEmptyValues();
    void paletteFromDefaultSettings();
    void readableShadeKeepsTheHue_data();
    void readableShadeKeepsTheHue();
    void unreadableToolTipColours_data();
    void unreadableToolTipColours();
    void defaultToolTipIsReadable();
    void startArguments_data();
    void startArguments();
    void standardButtonsSpeakJapanese();
    void windowMatchesItsLauncher();
};

void tst_App::unicodeMap_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unset") << QByteArray() << QByteArray("cp932");
    QTest::newRow("other mapping") << QByteArray("foo") << QByteArray("foo,cp932");
    QTest::newRow("cp932 first") << QByteArray("cp932,bar") << QByteArray("cp932,bar");
    QTest::newRow("cp932 inside a longer value")
        << QByteArray("jisx0221,cp932x") << QByteArray("jisx0221,cp932x");
}

void tst_App::unicodeMap()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, expected);
    QCOMPARE(StartupSteps::unicodeMapValue(current), expected);
}

void tst_App::unicodeMapIsSetForTheProcess()
{
    // The variable is shared by the whole process, so its value is kept and put back at the end.
    const QByteArray saved = qgetenv("UNICODEMAP_JP");
    qunsetenv("UNICODEMAP_JP");
    StartupSteps::applyUnicodeMap();
    QCOMPARE(qgetenv("UNICODEMAP_JP"), QByteArray("cp932"));
    qputenv("UNICODEMAP_JP", "foo");
    // The second call must find the cp932 added by the first and leave the value alone, otherwise
    // it would grow to "foo,cp932,cp932".
    StartupSteps::applyUnicodeMap();
    StartupSteps::applyUnicodeMap();
    QCOMPARE(qgetenv("UNICODEMAP_JP"), QByteArray("foo,cp932"));
    // qgetenv returns an empty array for an unset and for an empty variable, so both end up unset
    // here.
    if (saved.isEmpty())
        qunsetenv("UNICODEMAP_JP");
    else
        qputenv("UNICODEMAP_JP", saved);
}

void tst_App::styleSheetRewrite()
{
    // Latin-1 bytes decode one to one; everything after a zero byte is dropped;
    // only the lower-case "url(" is rewritten.
    QByteArray qss = "QPushButton { image: url(img/a.png); }\n"
                     "QLabel { border-image: url(b.png) 0; font-family: \"caf\xe9\"; }\n"
                     "QCheckBox { image: URL(c.png); }\n";
    qss += '\0';
    qss += "QToolButton { image: url(after-zero.png); }\n";
    const QString expected
        = QString::fromUtf8("QPushButton { image: url(/opt/morfind/img/a.png); }\n"
                            "QLabel { border-image: url(/opt/morfind/b.png) 0; font-family: \"café\"; }\n"
                            "QCheckBox { image: URL(c.png); }\n");
    QCOMPARE(StartupSteps::rewriteStyleSheet(qss, "/opt/morfind/"), expected);
}

void tst_App::styleSheetInstalledFromAppFolder()
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + "/";
    qApp->setStyleSheet(QString());
    StartupSteps::installStyleSheet(appDir);
    // With no morify.qss in the folder, the installation must leave the style sheet untouched.
    QCOMPARE(qApp->styleSheet(), QString());

    QFile file(appDir + "morify.qss");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QLabel { image: url(icons/x.png); }");
    // Closing flushes the buffered text to disk before the next call reads the file.
    file.close();
    StartupSteps::installStyleSheet(appDir);
    QCOMPARE(qApp->styleSheet(), "QLabel { image: url(" + appDir + "icons/x.png); }");
    qApp->setStyleSheet(QString());
}

void tst_App::startKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quoted word") << "\"abc\""
                                 << "abc";
    QTest::newRow("leading quote drops inner quotes too") << "\"a\"b c\""
                                                          << "ab c";
    QTest::newRow("inner quotes without leading one stay") << "a\"b\"c"
                                                           << "a\"b\"c";
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only a quote") << "\"" << QString();
}

void tst_App::startKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    QCOMPARE(StartupSteps::unquoteStartKeyword(keyword), expected);
}

void tst_App::handOffRoundTrip()
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + "/";
    HandOff written;
    written.pathlist = QStringList{"/src/a b/", "/lib/"};
    written.mask = "*.cpp *.h";
    written.findword = QString::fromUtf8("\"検索\" word");
    StartupSteps::writeHandOff(appDir, written);
    QVERIFY(QFile::exists(appDir + "morfindpara.ini"));

    const HandOff read = StartupSteps::readHandOff(appDir);
    QCOMPARE(read.pathlist, written.pathlist);
    QCOMPARE(read.mask, written.mask);
    QCOMPARE(read.findword, written.findword);

    // A single path must come back as a one-entry list.
    written.pathlist = QStringList{"/only/"};
    // The second write goes to the same file, and the exact comparison shows that no path of the
    // first list survives.
    StartupSteps::writeHandOff(appDir, written);
    QCOMPARE(StartupSteps::readHandOff(appDir).pathlist, QStringList{"/only/"});
}

void tst_App::handOffMissingGivesEmptyValues()
{
    QTemporaryDir dir;
    const HandOff read = StartupSteps::readHandOff(dir.path() + "/");
    QVERIFY(read.pathlist.isEmpty());
    QVERIFY(read.mask.isEmpty());
    QVERIFY(read.findword.isEmpty());
}

void tst_App::paletteFromDefaultSettings()
{
    QTemporaryDir dir;
    setAppFolder(dir.path());
    ConfigStore::instance().readSettings(appFolder());
    const QPalette palette = StartupSteps::buildPalette(ConfigStore::instance());
    const struct
    {
        QPalette::ColorRole role;
        const char *colour;
    } expected[] = {
        {QPalette::Window, "#353535"},
        {QPalette::WindowText, "#ffffff"},
        {QPalette::Base, "#191919"},
        {QPalette::AlternateBase, "#353535"},
        {QPalette::ToolTipBase, "#ffffff"},
        {QPalette::ToolTipText, "#000000"},
        {QPalette::Text, "#ffffff"},
        {QPalette::Button, "#353535"},
        {QPalette::ButtonText, "#ffffff"},
        {QPalette::BrightText, "#ff0000"},
        {QPalette::Link, "#2a82da"},
        {QPalette::Highlight, "#2a82da"},
        {QPalette::HighlightedText, "#000000"},
    };
    for (const auto &e : expected) {
        QCOMPARE(palette.color(QPalette::Active, e.role).name(), QString(e.colour));
        QCOMPARE(palette.color(QPalette::Inactive, e.role).name(), QString(e.colour));
    }
    // Disabled text (the switched-off conditions of the form) is a green
    // light enough to be read on the window, its base and its buttons.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text).name(), QString("#5dae5d"));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText).name(), QString("#5dae5d"));
    for (QPalette::ColorRole background : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        const double ratio = StartupSteps::contrastRatio(palette.color(QPalette::Disabled, QPalette::Text),
                                                         palette.color(QPalette::Disabled, background));
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window).name(), QString("#353535"));
}

void tst_App::readableShadeKeepsTheHue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("backgrounds");
    QTest::addColumn<QString>("shade"); // empty: lighter or darker, same hue, just readable
    QTest::newRow("readable already") << "#5dae5d" << QStringList{"#191919", "#353535"} << "#5dae5d";
    QTest::newRow("dark green on dark greys") << "#008000" << QStringList{"#191919", "#353535"} << "";
    QTest::newRow("light green on white") << "#90ee90" << QStringList{"#ffffff"} << "";
    QTest::newRow("dark green on two mid greys") << "#008000" << QStringList{"#444444", "#555555"} << "";
    QTest::newRow("light blue on light greys") << "#8080ff" << QStringList{"#dddddd", "#eeeeee"} << "";
    // Neither white nor black reads on both: the one that reads better.
    QTest::newRow("a light and a dark background")
        << "#008000" << QStringList{"#dddddd", "#000000"} << "#ffffff";
}

void tst_App::readableShadeKeepsTheHue()
{
    QFETCH(QString, text);
    QFETCH(QStringList, backgrounds);
    QFETCH(QString, shade);
    QVector<QColor> colours;
    for (const QString &name : backgrounds)
        colours << QColor(name);
    const QColor shown = TextContrast::readableShade(QColor(text), colours);
    if (!shade.isEmpty()) {
        QCOMPARE(shown.name(), shade);
        return;
    }
    QCOMPARE(shown.hue(), QColor(text).hue());
    double least = 21;
    for (const QColor &background : colours)
        least = qMin(least, TextContrast::ratio(shown, background));
    // Readable, and no further from the colour than it needs to be.
    QVERIFY2(least >= 4.5 && least < 4.6, qPrintable(QString("%1: %2").arg(shown.name()).arg(least)));
}

void tst_App::standardButtonsSpeakJapanese()
{
    const auto buttonTexts = [] {
        QMessageBox box(QMessageBox::Question, "morfind", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                           box.button(QMessageBox::Cancel)->text()};
    };
    // Qt's own texts until the program's start-up steps have run.
    QCOMPARE(buttonTexts(), (QStringList{"&Yes", "&No", "Cancel"}));

    AppStartup::prepare(*qApp);
    QCOMPARE(buttonTexts(), (QStringList{QString::fromUtf8("はい(&Y)"), QString::fromUtf8("いいえ(&N)"),
                                         QString::fromUtf8("キャンセル")}));

    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// The desktop finds the launcher (and its icon) of the window by the desktop
// file name; the launcher starts the program as it takes its arguments.
void tst_App::windowMatchesItsLauncher()
{
    AppStartup::prepare(*qApp);
    const QString name = QGuiApplication::desktopFileName();
    QCOMPARE(name, QString("morfind"));
    QSettings entry(qEnvironmentVariable("MORFIND_SOURCE_DIR") + "/data/" + name + ".desktop",
                    QSettings::IniFormat);
    entry.setIniCodec("UTF-8");
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Exec").toString(), QString("morfind %f"));
    QCOMPARE(entry.value("Icon").toString(), name);
    QCOMPARE(entry.value("TryExec").toString(), QString("morfind"));
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void tst_App::unreadableToolTipColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("ratio"); // contrast of the stored pair
    QTest::newRow("white on white") << "#ffffff"
                                    << "#ffffff"
                                    << "#000000" << 1.0;
    QTest::newRow("black on black") << "#000000"
                                    << "#000000"
                                    << "#ffffff" << 1.0;
    QTest::newRow("black on white stays") << "#000000"
                                          << "#ffffff"
                                          << "#000000" << 21.0;
    QTest::newRow("white on black stays") << "#ffffff"
                                          << "#000000"
                                          << "#ffffff" << 21.0;
    QTest::newRow("#767676 on white is just readable") << "#767676"
                                                       << "#ffffff"
                                                       << "#767676" << 4.54;
    QTest::newRow("#777777 on white is just not") << "#777777"
                                                  << "#ffffff"
                                                  << "#000000" << 4.48;
    QTest::newRow("yellow on white") << "#ffff00"
                                     << "#ffffff"
                                     << "#000000" << 1.07;
    QTest::newRow("white on the highlight blue") << "#ffffff"
                                                 << "#2a82da"
                                                 << "#000000" << 3.96;
    QTest::newRow("dark grey on black") << "#333333"
                                        << "#000000"
                                        << "#ffffff" << 1.66;
    QTest::newRow("mid grey: black reads better") << "#808080"
                                                  << "#777777"
                                                  << "#000000" << 1.13;
    QTest::newRow("pale yellow tip with black stays") << "#000000"
                                                      << "#ffffdc"
                                                      << "#000000" << 20.59;
}

void tst_App::unreadableToolTipColours()
{
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(QString, shown);
    QFETCH(double, ratio);
    QCOMPARE(qRound(StartupSteps::contrastRatio(QColor(text), QColor(base)) * 100) / 100.0, ratio);
    QCOMPARE(StartupSteps::readableTextColour(QColor(text), QColor(base)).name(), shown);

    // The palette shows the readable pair; the store keeps what it holds.
    ConfigStore &store = ConfigStore::instance();
    store.paletteToolTipText = QColor(text);
    store.paletteToolTipBase = QColor(base);
    const QPalette palette = StartupSteps::buildPalette(store);
    QCOMPARE(palette.color(QPalette::Active, QPalette::ToolTipText).name(), shown);
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::ToolTipText).name(), shown);
    QCOMPARE(palette.color(QPalette::Active, QPalette::ToolTipBase).name(), base);
    QCOMPARE(store.paletteToolTipText.name(), text);
}

void tst_App::defaultToolTipIsReadable()
{
    // The tooltip as it appears, with the application palette of the
    // default settings: its text must stand out from its background.
    QTemporaryDir dir;
    setAppFolder(dir.path());
    ConfigStore::instance().readSettings(appFolder());
    QApplication::setPalette(StartupSteps::buildPalette(ConfigStore::instance()));
    QWidget widget;
    widget.show();
    QToolTip::showText(widget.mapToGlobal(QPoint(5, 5)), "help", &widget);
    QWidget *tip = nullptr;
    QTRY_VERIFY((tip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    }()));
    const QPalette &p = tip->palette();
    const double ratio
        = StartupSteps::contrastRatio(p.color(tip->foregroundRole()), p.color(tip->backgroundRole()));
    QVERIFY2(ratio >= 4.5, qPrintable(QString("contrast %1").arg(ratio)));
    QToolTip::hideText();
}

void tst_App::startArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QStringList>("lastPaths");
    QTest::addColumn<QString>("lastMask");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("searchAtOnce");
    const QStringList last{"/last/", "/other/"};
    const QStringList none;
    QTest::newRow("none") << QStringList() << true << last << "*.txt" << last << "*.txt"
                          << "last" << false;
    QTest::newRow("path only")
        << QStringList{"/src/"} << true << last << "*.txt" << QStringList{"/src/"} << "*.txt"
        << "last" << false;
    QTest::newRow("empty path, keyword")
        << QStringList{"", "word"} << true << last << "*.txt" << last << "*.txt"
        << "word" << true;
    QTest::newRow("both")
        << QStringList{"/src/", "a\\.b"} << true << last << "*.txt" << QStringList{"/src/"} << "*.txt"
        << "a\\.b" << true;
    QTest::newRow("both, no expressions") << QStringList{"/src/", "a\\.b\\(\\\\\\)\\"} << false << last
                                          << "*.txt" << QStringList{"/src/"} << "*.txt"
                                          << "a.b(\\\\)\\" << true;
    // A first start: no hand-off file yet.
    QTest::newRow("first start, no arguments") << QStringList() << true << none << "" << none << ""
                                               << "last" << false;
    QTest::newRow("first start, path and keyword")
        << QStringList{"/src/", "word"} << true << none << "" << QStringList{"/src/"} << "*"
        << "word" << true;
    QTest::newRow("first start, path only")
        << QStringList{"/src/"} << true << none << "" << QStringList{"/src/"} << "*"
        << "last" << false;
    QTest::newRow("hand-off paths without a mask") << QStringList() << true << last << "" << last << "*"
                                                   << "last" << false;
}

void tst_App::startArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, regexp);
    QFETCH(QStringList, lastPaths);
    QFETCH(QString, lastMask);
    QFETCH(QStringList, paths);
    QFETCH(QString, mask);
    QFETCH(QString, keyword);
    QFETCH(bool, searchAtOnce);
    const HandOff last{lastPaths, lastMask, "last"};
    const StartInputs start = StartupSteps::startInputs(last, arguments, regexp);
    QCOMPARE(start.handOff.pathlist, paths);
    QCOMPARE(start.handOff.mask, mask);
    QCOMPARE(start.handOff.findword, keyword);
    QCOMPARE(start.searchAtOnce, searchAtOnce);
}

// QTEST_MAIN creates the QApplication that the style sheet calls on qApp depend on.
QTEST_MAIN(tst_App)
#include "tst_app.moc"
