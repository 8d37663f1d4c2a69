#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/optiondialog.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "views/textcontrast.h"

namespace {

// Clicks a check box on its box, which may sit far left of the widget's centre.
void tick(QWidget *dialog, const char *box)
{
    auto *check = child<QCheckBox>(dialog, box);
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
}

void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

void clickBox(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        if (QPushButton *button = box->button(which)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    qFatal("no such button");
}

// Answers the next colour dialog: types `name` into its HTML field and
// presses OK, or presses Cancel when name is empty. The colour it opened
// with goes to *initial.
void answerColourDialog(const QString &name, QColor *initial = nullptr)
{
    whenModal<QColorDialog>([name, initial](QColorDialog *dialog) {
        if (initial)
            *initial = dialog->currentColor();
        if (name.isEmpty()) {
            clickBox(dialog, QDialogButtonBox::Cancel);
            return;
        }
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->text().startsWith('#')) {
                edit->selectAll();
                QTest::keyClicks(edit, name);
                break;
            }
        }
        clickBox(dialog, QDialogButtonBox::Ok);
    });
}

// Runs the dialog through its static entry: steps act on it, then OK (or
// Cancel) is pressed. Returns what the entry returned.
bool runDialog(const std::function<void(optionDialog *)> &steps,
               QDialogButtonBox::StandardButton close = QDialogButtonBox::Ok)
{
    whenModal<optionDialog>([steps, close](optionDialog *dialog) {
        steps(dialog);
        clickBox(dialog, close);
    });
    return optionDialog::editSettings(nullptr);
}

QString colourText(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("invalid");
    return c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb);
}

QString fontText(const QFont &f)
{
    return QStringLiteral("%1 %2pt weight %3").arg(f.family()).arg(f.pointSize()).arg(f.weight());
}

// The colour a sample label shows behind its text and its text colour: the
// commonest colour of its grabbed pixels, and the palette it draws its text
// with.
QString sampleText(QLabel *label)
{
    const QImage image = label->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(common))
            common = it.key();
    const QColor back(common);
    return QStringLiteral("%1 %2 / %3")
        .arg(label->objectName(), back.name(), label->palette().color(QPalette::WindowText).name());
}

QString samplesOf(QWidget *dialog)
{
    QStringList lines;
    for (const char *name :
         {"lbl_fore", "lbl_hlfore", "lbl_lnum", "lbl_cursor", "lbl_comment", "lbl_value", "lbl_find",
          "lbl_filename", "lbl_reserve", "lbl_class", "lbl_reteral", "lbl_ctrl"})
        lines << sampleText(child<QLabel>(dialog, name));
    return lines.join('\n');
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// The lines of an ini text as "section/key=value" (keys of the general
// section bare), in file order.
QStringList iniLines(const QByteArray &bytes)
{
    QStringList lines;
    QString section;
    for (QString line : QString::fromUtf8(bytes).remove(QChar(0xFEFF)).split('\n')) {
        if (line.startsWith('[')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        if (line.isEmpty())
            continue;
        lines << (section == "General" ? line : section + '/' + line);
    }
    return lines;
}

// What changed between two ini texts: "-" lines gone, then "+" lines new.
QString iniDiff(const QByteArray &before, const QByteArray &after)
{
    const QStringList old = iniLines(before);
    const QStringList now = iniLines(after);
    QStringList diff;
    for (const QString &line : old)
        if (!now.contains(line))
            diff << '-' + line;
    for (const QString &line : now)
        if (!old.contains(line))
            diff << '+' + line;
    return diff.join('\n');
}

} // namespace

class tst_OptionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void okWithoutChangesKeepsTheStore();
    void boldFollowsTheWeightThreshold_data();
    void boldFollowsTheWeightThreshold();
    void storedValuesOutsideTheRangesShowAtTheBounds_data();
    void storedValuesOutsideTheRangesShowAtTheBounds();
    void typedValuesAreStoredAsTyped();
    void cancelLeavesTheStore();
    void cancelAfterDefaultLeavesTheStoreAndTheApplicationPalette();
    void paletteChangeMessage_data();
    void paletteChangeMessage();
    void colourButtonsEditTheirCopies_data();
    void colourButtonsEditTheirCopies();
    void editorBackgroundRepaintsEverySampleOnIt();
    void cancelledColourDialogChangesNothing();
    void codeCheckSizeSteps();
    void editorChoice();
    void formAsTabled();
    void tabOrder();
    void everyTextFitsAtTheDefaultSize();

private:
    // The store as its file would hold it now.
    QByteArray storeAsIni();
    // Loads the store from a morfind.ini holding `ini`.
    void loadStore(const QByteArray &ini);

    std::unique_ptr<QTemporaryDir> appDir;
    int snapshots = 0;
};

// The program's style, and the desktop's usual font rather than the larger
// one of the offscreen platform, so that the layout is the one users see.
void tst_OptionDialog::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("Sans Serif", 9));
}

void tst_OptionDialog::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    loadStore(QByteArray());
}

void tst_OptionDialog::cleanup()
{
    const int left = pendingWatchers.size();
    qDeleteAll(pendingWatchers);
    pendingWatchers.clear();
    appDir.reset();
    QCOMPARE(left, 0);
}

QByteArray tst_OptionDialog::storeAsIni()
{
    const QString folder = appFolder() + QString("snapshot%1/").arg(++snapshots);
    QDir().mkpath(folder);
    ConfigStore::instance().writeSettings(folder);
    return readFile(folder + "morfind.ini");
}

void tst_OptionDialog::loadStore(const QByteArray &ini)
{
    if (!ini.isEmpty())
        writeFile(appFolder() + "morfind.ini", ini);
    ConfigStore::instance().readSettings(appFolder());
}

void tst_OptionDialog::okWithoutChangesKeepsTheStore()
{
    // Every key the dialog edits away from its default, and three it must
    // bring into range.
    loadStore("[General]\n"
              "tabcolm=1\n"
              "bigsize=7\n"
              "codechksize=8192\n"
              "zenspc=false\n"
              "tab=false\n"
              "cr=true\n"
              "excusiondir=\"debug,release\", \"moc, ui\"\n"
              "excusionfile=@Invalid()\n"
              "[editor]\n"
              "editor=\"  /opt/ed/bin/ed \"\n"
              "editor_para=-j%l,%c %f\n"
              "[font]\n"
              "text_family=Noto Sans Mono\n"
              "text_pointSize=30\n"
              "text_bold=true\n"
              "grep_family=IPAゴシック\n"
              "grep_pointSize=11\n"
              "[color]\n"
              "backcolor=#123456\n"
              "commentcolor=#abcdef\n"
              "[palette]\n"
              "Window=#202020\n");
    ConfigStore &store = ConfigStore::instance();
    // A weight no stored font has, between normal and bold.
    store.resultFont.setWeight(63);
    QCOMPARE(store.excusionfile, QStringList());
    const QByteArray before = storeAsIni();

    MessageLog messages;
    QString shown;
    QVERIFY(runDialog([&shown](optionDialog *d) {
        shown = QStringList{child<QFontComboBox>(d, "font1")->currentText(),
                            child<QFontComboBox>(d, "font2")->currentText(),
                            child<QFontComboBox>(d, "font3")->currentText(),
                            QString::number(child<QSpinBox>(d, "fontsize3")->value()),
                            QString::number(child<QCheckBox>(d, "ckbox2")->isChecked()),
                            QString::number(child<QSpinBox>(d, "prvtabpix")->value()),
                            child<QLineEdit>(d, "le_excusiondir")->text(),
                            "[" + child<QLineEdit>(d, "le_excusionfile")->text() + "]",
                            "[" + child<QLineEdit>(d, "le_editor")->text() + "]"}
                    .join('\n');
    }));
    QCOMPARE(shown, QString("MS UI Gothic\n"
                            "IPAゴシック\n"
                            "Noto Sans Mono\n"
                            "24\n"
                            "1\n"
                            "2\n"
                            "debug,release, moc, ui\n"
                            "[]\n"
                            "[  /opt/ed/bin/ed ]"));
    QCOMPARE(messages.seen, QStringList());

    QCOMPARE(iniDiff(before, storeAsIni()), QString("-excusiondir=\"debug,release\", \"moc, ui\"\n"
                                                    "-excusionfile=@Invalid()\n"
                                                    "-tabcolm=1\n"
                                                    "-font/text_pointSize=30\n"
                                                    "+excusiondir=\"debug,release\", moc, ui\n"
                                                    "+excusionfile=\n"
                                                    "+tabcolm=2\n"
                                                    "+font/text_pointSize=24"));
    QCOMPARE(store.excusiondir, (QStringList{"debug,release", "moc", "ui"}));
    QCOMPARE(store.excusionfile, QStringList{QString()});
    QCOMPARE(fontText(store.resultFont), QString("IPAゴシック 11pt weight 75"));
    QCOMPARE(fontText(store.textFont), QString("Noto Sans Mono 24pt weight 75"));
    QCOMPARE(fontText(store.inputFont), QString("MS UI Gothic 9pt weight 50"));
    QCOMPARE(colourText(store.classcolor), QString("#ff88ff"));
}

void tst_OptionDialog::boldFollowsTheWeightThreshold_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("stored");
    QTest::newRow("normal") << 50 << false << 50;
    QTest::newRow("57 is not bold") << 57 << false << 50;
    QTest::newRow("58 is bold") << 58 << true << 75;
    QTest::newRow("63 is bold") << 63 << true << 75;
    QTest::newRow("bold") << 75 << true << 75;
    QTest::newRow("black") << 87 << true << 75;
}

void tst_OptionDialog::boldFollowsTheWeightThreshold()
{
    QFETCH(int, weight);
    QFETCH(bool, checked);
    QFETCH(int, stored);
    ConfigStore &store = ConfigStore::instance();
    store.inputFont.setWeight(weight);
    store.resultFont.setWeight(weight);
    store.textFont.setWeight(weight);
    QString boxes;
    QVERIFY(runDialog([&boxes](optionDialog *d) {
        for (const char *name : {"ckbox1", "ckbox2", "ckbox3"})
            boxes += child<QCheckBox>(d, name)->isChecked() ? '1' : '0';
    }));
    QCOMPARE(boxes, QString(3, checked ? '1' : '0'));
    QCOMPARE(store.inputFont.weight(), stored);
    QCOMPARE(store.resultFont.weight(), stored);
    QCOMPARE(store.textFont.weight(), stored);
}

void tst_OptionDialog::storedValuesOutsideTheRangesShowAtTheBounds_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<int>("shown");
    QTest::newRow("tabcolm 1") << QByteArray("[General]\ntabcolm=1\n") << "prvtabpix" << 2;
    QTest::newRow("tabcolm 21") << QByteArray("[General]\ntabcolm=21\n") << "prvtabpix" << 20;
    QTest::newRow("bigsize 0") << QByteArray("[General]\nbigsize=0\n") << "bigsize" << 1;
    QTest::newRow("bigsize 2048") << QByteArray("[General]\nbigsize=2048\n") << "bigsize" << 2047;
    QTest::newRow("codechksize 100") << QByteArray("[General]\ncodechksize=100\n") << "codechksize" << 4096;
    QTest::newRow("codechksize 65538")
        << QByteArray("[General]\ncodechksize=65538\n") << "codechksize" << 65537;
    QTest::newRow("input font 8 pt") << QByteArray("[font]\ninp_pointSize=8\n") << "fontsize1" << 9;
    QTest::newRow("result font 25 pt") << QByteArray("[font]\ngrep_pointSize=25\n") << "fontsize2" << 24;
    QTest::newRow("text font 30 pt") << QByteArray("[font]\ntext_pointSize=30\n") << "fontsize3" << 24;
}

void tst_OptionDialog::storedValuesOutsideTheRangesShowAtTheBounds()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, spinBox);
    QFETCH(int, shown);
    loadStore(ini);
    int seen = 0;
    const QByteArray name = spinBox.toLatin1();
    QVERIFY(
        runDialog([&seen, &name](optionDialog *d) { seen = child<QSpinBox>(d, name.constData())->value(); }));
    QCOMPARE(seen, shown);
    // What was shown is what is stored.
    loadStore(storeAsIni());
    QVERIFY(
        runDialog([&seen, &name](optionDialog *d) { seen = child<QSpinBox>(d, name.constData())->value(); }));
    QCOMPARE(seen, shown);
    QVERIFY(iniLines(storeAsIni())
                .filter(QRegularExpression("(tabcolm|bigsize|codechksize|"
                                           "pointSize)="
                                           + QString::number(shown) + "$"))
                .size()
            >= 1);
}

void tst_OptionDialog::typedValuesAreStoredAsTyped()
{
    ConfigStore &store = ConfigStore::instance();
    store.tab = true;
    store.cr = true;
    store.zenspc = true;
    QVERIFY(runDialog([](optionDialog *d) {
        auto type = [d](const char *name, const QString &text) {
            auto *edit = child<QLineEdit>(d, name);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        };
        type("le_excusiondir", "build, .git,  node_modules, ");
        type("le_excusionfile", "moc_,ui_");
        type("le_editor", " /usr/bin/vi ");
        type("le_editor_para", "+%l %f ");
        tick(d, "chk_tabcr");
        tick(d, "chk_zenspc");
        tick(d, "ckbox3");
        for (const char *name : {"prvtabpix", "bigsize"}) {
            auto *spin = child<QSpinBox>(d, name);
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key_Up);
            QTest::keyClick(spin, Qt::Key_Up);
        }
        auto *size = child<QSpinBox>(d, "fontsize2");
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, "17");
        auto *family = child<QFontComboBox>(d, "font1");
        family->setFocus();
        family->lineEdit()->selectAll();
        QTest::keyClicks(family->lineEdit(), "Noto Sans Mono");
    }));
    // Split at comma and blank only; the rest as typed.
    QCOMPARE(store.excusiondir, (QStringList{"build", ".git", " node_modules", ""}));
    QCOMPARE(store.excusionfile, QStringList{"moc_,ui_"});
    QCOMPARE(store.editor, QString(" /usr/bin/vi "));
    QCOMPARE(store.editor_para, QString("+%l %f "));
    // The tab-code box is the tab mark; the line-end mark keeps its own key.
    QVERIFY(!store.tab);
    QVERIFY(store.cr);
    QVERIFY(!store.zenspc);
    QCOMPARE(store.tabcolm, 6);
    QCOMPARE(store.bigsize, 3);
    QCOMPARE(fontText(store.inputFont), QString("Noto Sans Mono 9pt weight 50"));
    QCOMPARE(fontText(store.resultFont), QString("IPAゴシック 17pt weight 50"));
    QCOMPARE(fontText(store.textFont), QString("IPAゴシック 14pt weight 75"));
}

void tst_OptionDialog::cancelLeavesTheStore()
{
    const QByteArray before = storeAsIni();
    QVERIFY(!runDialog(
        [](optionDialog *d) {
            child<QLineEdit>(d, "le_editor")->setText("/usr/bin/vi");
            tick(d, "chk_zenspc");
            tick(d, "ckbox2");
        },
        QDialogButtonBox::Cancel));
    QCOMPARE(iniDiff(before, storeAsIni()), QString());
}

void tst_OptionDialog::cancelAfterDefaultLeavesTheStoreAndTheApplicationPalette()
{
    const QByteArray before = storeAsIni();
    const QPalette application = QApplication::palette();
    QString preview;
    MessageLog messages;
    QVERIFY(!runDialog(
        [&preview](optionDialog *d) {
            click(d, "pb_dark");
            // The preview is on the dialog and every widget in it but the
            // samples, which show colours of their own.
            int others = 0;
            QList<QWidget *> widgets = d->findChildren<QWidget *>();
            widgets << d;
            for (QWidget *w : widgets) {
                if (w->objectName().startsWith("lbl_") && w->objectName() != "lbl_window")
                    continue;
                // Disabled text stays green, readable on the new window colour.
                const QColor disabled = w->palette().color(QPalette::Disabled, QPalette::Text);
                others += w->palette().color(QPalette::Window) != QColor(65, 65, 65)
                          || disabled.hue() != QColor(Qt::darkGreen).hue()
                          || TextContrast::ratio(disabled, QColor(65, 65, 65)) < 4.5;
            }
            preview = QString("%1 widgets, %2 without the preview; %3")
                          .arg(widgets.size() > 80 ? "all" : "few")
                          .arg(others)
                          .arg(sampleText(child<QLabel>(d, "lbl_fore")));
        },
        QDialogButtonBox::Cancel));
    QCOMPARE(preview, QString("all widgets, 0 without the preview; lbl_fore #21212b / #ffffff"));
    QCOMPARE(iniDiff(before, storeAsIni()), QString());
    QCOMPARE(QApplication::palette(), application);
    QCOMPARE(messages.seen, QStringList());
}

void tst_OptionDialog::paletteChangeMessage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("message");
    QTest::newRow("comment colour") << "pb_c06"
                                    << "#00ff00" << false;
    QTest::newRow("editor background") << "pb_c01"
                                       << "#000000" << false;
    QTest::newRow("window background") << "pb_base"
                                       << "#336699" << true;
    QTest::newRow("window text") << "pb_text"
                                 << "#102030" << true;
    // White is what the text roles already hold, and its blue makes the
    // stored bright red again.
    QTest::newRow("window text as stored") << "pb_text"
                                           << "#ffffff" << false;
    QTest::newRow("Default") << "pb_dark" << QString() << true;
}

void tst_OptionDialog::paletteChangeMessage()
{
    QFETCH(QString, button);
    QFETCH(QString, colour);
    QFETCH(bool, message);
    MessageLog messages;
    if (!colour.isEmpty())
        answerColourDialog(colour);
    const QByteArray name = button.toLatin1();
    QVERIFY(runDialog([&name](optionDialog *d) { click(d, name.constData()); }));
    QCOMPARE(messages.seen,
             message ? QStringList{"Palette Change: 色の変更は次回プログラム起動で有効です"} : QStringList());
}

void tst_OptionDialog::colourButtonsEditTheirCopies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("stored");
    // Each button starts from its own copy and changes only that one; the
    // window buttons set the palette roles that go with them.
    QTest::newRow("pb_c01") << "pb_c01"
                            << "#010203"
                            << "#0a1b34"
                            << "backcolor #010203";
    QTest::newRow("pb_c02") << "pb_c02"
                            << "#010204"
                            << "#ffffff"
                            << "forecolor #010204";
    QTest::newRow("pb_c03") << "pb_c03"
                            << "#010205"
                            << "#ffff33"
                            << "cursorcolor #010205";
    QTest::newRow("pb_c04") << "pb_c04"
                            << "#010206"
                            << "#4682b4"
                            << "hlbackcolor #010206";
    QTest::newRow("pb_c05") << "pb_c05"
                            << "#010207"
                            << "#ffffff"
                            << "hlforecolor #010207";
    QTest::newRow("pb_c06") << "pb_c06"
                            << "#010208"
                            << "#7777bb"
                            << "commentcolor #010208";
    QTest::newRow("pb_c07") << "pb_c07"
                            << "#010209"
                            << "#ff0000"
                            << "findcolor1 #010209";
    QTest::newRow("pb_c08") << "pb_c08"
                            << "#01020a"
                            << "#00ffff"
                            << "reservecolor #01020a";
    QTest::newRow("pb_c09") << "pb_c09"
                            << "#01020b"
                            << "#ffff7f"
                            << "reteralcolor #01020b";
    QTest::newRow("pb_c10") << "pb_c10"
                            << "#01020c"
                            << "#aaff7f"
                            << "lnumforecolor #01020c";
    QTest::newRow("pb_c11") << "pb_c11"
                            << "#01020d"
                            << "#ffff00"
                            << "valuecolor #01020d";
    QTest::newRow("pb_c13") << "pb_c13"
                            << "#01020e"
                            << "#ff88ff"
                            << "classcolor #01020e";
    QTest::newRow("pb_c14") << "pb_c14"
                            << "#01020f"
                            << "#7efff5"
                            << "ctrlcolor #01020f";
    QTest::newRow("pb_c15") << "pb_c15"
                            << "#010210"
                            << "#ffff00"
                            << "fnamecolor #010210";
    QTest::newRow("pb_c17") << "pb_c17"
                            << "#010211"
                            << "#535353"
                            << "lnumbackcolor #010211";
    QTest::newRow("pb_base") << "pb_base"
                             << "#336699"
                             << "#353535"
                             << "paletteWindow #aa336699\n"
                                "paletteBase #336699\n"
                                "paletteAlternateBase #aa336699\n"
                                "paletteButton #cc336699";
    QTest::newRow("pb_text") << "pb_text"
                             << "#102030"
                             << "#ffffff"
                             << "paletteWindowText #102030\n"
                                "paletteToolTipBase #102030\n"
                                "paletteToolTipText #102030\n"
                                "paletteText #102030\n"
                                "paletteButtonText #102030\n"
                                "paletteBrightText #300000";
}

namespace {

// The 28 colours the dialog edits, as "field colour" lines.
QStringList editedColours()
{
    const ConfigStore &s = ConfigStore::instance();
    const QList<QPair<const char *, QColor>> colours = {
        {"backcolor", s.backcolor},
        {"forecolor", s.forecolor},
        {"hlbackcolor", s.hlbackcolor},
        {"hlforecolor", s.hlforecolor},
        {"cursorcolor", s.cursorcolor},
        {"findcolor1", s.findcolor1},
        {"reteralcolor", s.reteralcolor},
        {"reservecolor", s.reservecolor},
        {"fnamecolor", s.fnamecolor},
        {"valuecolor", s.valuecolor},
        {"lnumforecolor", s.lnumforecolor},
        {"lnumbackcolor", s.lnumbackcolor},
        {"classcolor", s.classcolor},
        {"ctrlcolor", s.ctrlcolor},
        {"commentcolor", s.commentcolor},
        {"paletteWindow", s.paletteWindow},
        {"paletteWindowText", s.paletteWindowText},
        {"paletteBase", s.paletteBase},
        {"paletteAlternateBase", s.paletteAlternateBase},
        {"paletteToolTipBase", s.paletteToolTipBase},
        {"paletteToolTipText", s.paletteToolTipText},
        {"paletteText", s.paletteText},
        {"paletteButton", s.paletteButton},
        {"paletteButtonText", s.paletteButtonText},
        {"paletteBrightText", s.paletteBrightText},
        {"paletteLink", s.paletteLink},
        {"paletteHighlight", s.paletteHighlight},
        {"paletteHighlightedText", s.paletteHighlightedText},
    };
    QStringList lines;
    for (const auto &c : colours)
        lines << QString(c.first) + ' ' + colourText(c.second);
    return lines;
}

} // namespace

void tst_OptionDialog::colourButtonsEditTheirCopies()
{
    QFETCH(QString, button);
    QFETCH(QString, chosen);
    QFETCH(QString, initial);
    QFETCH(QString, stored);
    const QStringList before = editedColours();
    MessageLog messages;
    QColor opened;
    answerColourDialog(chosen, &opened);
    const QByteArray name = button.toLatin1();
    QVERIFY(runDialog([&name](optionDialog *d) { click(d, name.constData()); }));
    QCOMPARE(colourText(opened), initial);
    QStringList changed;
    for (const QString &line : editedColours())
        if (!before.contains(line))
            changed << line;
    QCOMPARE(changed.join('\n'), stored);
}

void tst_OptionDialog::editorBackgroundRepaintsEverySampleOnIt()
{
    QString before;
    QString after;
    answerColourDialog("#102030");
    QVERIFY(!runDialog(
        [&before, &after](optionDialog *d) {
            before = samplesOf(d);
            click(d, "pb_c01");
            after = samplesOf(d);
        },
        QDialogButtonBox::Cancel));
    QCOMPARE(before, QString("lbl_fore #0a1b34 / #ffffff\n"
                             "lbl_hlfore #4682b4 / #ffffff\n"
                             "lbl_lnum #535353 / #aaff7f\n"
                             "lbl_cursor #0a1b34 / #ffff33\n"
                             "lbl_comment #0a1b34 / #7777bb\n"
                             "lbl_value #0a1b34 / #ffff00\n"
                             "lbl_find #0a1b34 / #ff0000\n"
                             "lbl_filename #0a1b34 / #ffff00\n"
                             "lbl_reserve #0a1b34 / #00ffff\n"
                             "lbl_class #0a1b34 / #ff88ff\n"
                             "lbl_reteral #0a1b34 / #ffff7f\n"
                             "lbl_ctrl #0a1b34 / #7efff5"));
    QCOMPARE(after, QString("lbl_fore #102030 / #ffffff\n"
                            "lbl_hlfore #4682b4 / #ffffff\n"
                            "lbl_lnum #535353 / #aaff7f\n"
                            "lbl_cursor #102030 / #ffff33\n"
                            "lbl_comment #102030 / #7777bb\n"
                            "lbl_value #102030 / #ffff00\n"
                            "lbl_find #102030 / #ff0000\n"
                            "lbl_filename #102030 / #ffff00\n"
                            "lbl_reserve #102030 / #00ffff\n"
                            "lbl_class #102030 / #ff88ff\n"
                            "lbl_reteral #102030 / #ffff7f\n"
                            "lbl_ctrl #102030 / #7efff5"));
}

void tst_OptionDialog::cancelledColourDialogChangesNothing()
{
    const QStringList before = editedColours();
    QString samples;
    QString after;
    MessageLog messages;
    for (int i = 0; i < 3; ++i)
        answerColourDialog(QString());
    QVERIFY(runDialog([&samples, &after](optionDialog *d) {
        samples = samplesOf(d);
        for (const char *button : {"pb_c01", "pb_base", "pb_text"})
            click(d, button);
        after = samplesOf(d);
    }));
    QCOMPARE(after, samples);
    QCOMPARE(editedColours(), before);
    QCOMPARE(messages.seen, QStringList());
}

void tst_OptionDialog::codeCheckSizeSteps()
{
    QStringList steps;
    QVERIFY(!runDialog(
        [&steps](optionDialog *d) {
            auto *spin = child<QSpinBox>(d, "codechksize");
            spin->setFocus();
            for (int i = 0; i < 63; ++i) {
                steps << spin->text();
                QTest::keyClick(spin, Qt::Key_Up);
            }
            steps << spin->text();
        },
        QDialogButtonBox::Cancel));
    QStringList expected;
    for (int size = 4096; size <= 65536; size += 1024)
        expected << QString("%1 byte").arg(size);
    expected << "65537 byte"
             << "65537 byte"
             << "65537 byte";
    QCOMPARE(steps, expected);
}

void tst_OptionDialog::editorChoice()
{
    const QString editor = appFolder() + "bin/myeditor";
    QDir().mkpath(appFolder() + "bin");
    writeFile(editor, "#!/bin/sh\n");
    QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
    ConfigStore::instance().editor = appFolder() + "bin/";

    QStringList filters;
    QString caption;
    QString cancelled;
    // The first choice is cancelled, the second picks the editor by name.
    whenModal<QFileDialog>([](QFileDialog *dialog) { clickBox(dialog, QDialogButtonBox::Cancel); });
    QVERIFY(runDialog([&](optionDialog *d) {
        click(d, "pb_editor");
        cancelled = child<QLineEdit>(d, "le_editor")->text();
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            filters = dialog->nameFilters();
            caption = dialog->windowTitle();
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            QTest::keyClicks(name, "myeditor");
            QTest::keyClick(name, Qt::Key_Return);
        });
        click(d, "pb_editor");
    }));
    QCOMPARE(cancelled, appFolder() + "bin/");
    QCOMPARE(caption, QString("エディタを選択してください"));
    QCOMPARE(filters, (QStringList{"All Files (*)", "Exe Files (*.exe)"}));
    QCOMPARE(ConfigStore::instance().editor, editor);
}

void tst_OptionDialog::formAsTabled()
{
    optionDialog d(nullptr);
    QCOMPARE(d.windowTitle(), QString("Option"));
    // Larger when the texts need it.
    QCOMPARE(d.size().expandedTo(QSize(904, 524)), d.size());
    QCOMPARE(d.minimumSize(), QSize(664, 424));
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));

    QStringList spins;
    for (const char *name : {"fontsize1", "fontsize2", "fontsize3", "prvtabpix", "codechksize", "bigsize"}) {
        auto *spin = child<QSpinBox>(&d, name);
        spins << QString("%1 %2..%3 step %4%5")
                     .arg(name)
                     .arg(spin->minimum())
                     .arg(spin->maximum())
                     .arg(spin->singleStep())
                     .arg(spin->suffix().isEmpty() ? QString() : " suffix \"" + spin->suffix() + '"');
    }
    QCOMPARE(spins,
             (QStringList{"fontsize1 9..24 step 1", "fontsize2 9..24 step 1", "fontsize3 9..24 step 1",
                          "prvtabpix 2..20 step 1", "codechksize 4096..65537 step 1024 suffix \" byte\"",
                          "bigsize 1..2047 step 1"}));
    // The program's name and "Enter" spelled right; the note names what
    // still waits for a restart (the views are rebuilt at once).
    QCOMPARE(
        child<QLabel>(&d, "label_98")->text(),
        QString(
            "※検索条件入力のフォントとウインドウの色は morfind 再起動後に有効になります（ほかの変更はすぐ反映）。"));
    QCOMPARE(child<QLabel>(&d, "label_17")->text(),
             QString("結果ウインドウでEnterした場合にエディタでファイルを開くときにつかいます"));
    QVERIFY(child<QLabel>(&d, "label_9")->toolTip().contains("参考例 mortext.exe 「-j%l,%c %f」"));
    QCOMPARE(child<QPushButton>(&d, "pb_dark")->text(), QString("Default"));
    int colourButtons = 0;
    for (QPushButton *b : d.findChildren<QPushButton *>())
        colourButtons += b->objectName().startsWith("pb_c") && !b->icon().isNull() && b->text().isEmpty();
    QCOMPARE(colourButtons, 15);
}

void tst_OptionDialog::tabOrder()
{
    optionDialog d(nullptr);
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QStringList named = {"font1",          "fontsize1", "ckbox1",    "font2",          "fontsize2",
                               "ckbox2",         "font3",     "fontsize3", "ckbox3",         "chk_tabcr",
                               "le_excusiondir", "le_editor", "pb_editor", "le_editor_para", "buttonBox"};
    auto focusName = [&named]() {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (named.contains(w->objectName()))
                return w->objectName();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("nothing");
    };
    child<QFontComboBox>(&d, "font1")->setFocus();
    QStringList order{focusName()};
    while (order.size() < named.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << focusName();
    }
    QCOMPARE(order, named);
}

void tst_OptionDialog::everyTextFitsAtTheDefaultSize()
{
    optionDialog d(nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The labels and buttons show their texts whole, a term never broken
    // over two lines; a spin box shows its largest value whole.
    QStringList cut;
    for (QAbstractSpinBox *spin : d.findChildren<QAbstractSpinBox *>()) {
        if (spin->isVisible() && spin->width() < spin->sizeHint().width())
            cut << QString("%1 %2 < %3")
                       .arg(spin->objectName())
                       .arg(spin->width())
                       .arg(spin->sizeHint().width());
    }
    QCOMPARE(cut.join("\n"), QString());
    QCOMPARE(clippedTexts(&d), QString());
}

QTEST_MAIN(tst_OptionDialog)
#include "tst_optiondialog.moc"
