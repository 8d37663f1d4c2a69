#ifndef WINDOWTEST_H
#define WINDOWTEST_H

// What the window-level tests share: a prompter that answers from a list,
// a window that asks it, file helpers, the search run as the user runs it,
// and the result text and its marks made comparable.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

// Answers the window's questions from a list instead of a modal loop and
// records what was asked.
class TestPrompter : public Prompter
{
public:
    QList<QMessageBox::StandardButton> answers; // taken front first
    QStringList asked;
    QList<QMessageBox::Icon> icons;

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        asked << text;
        icons << icon;
        if (answers.isEmpty())
            return defaultButton;
        const QMessageBox::StandardButton answer = answers.takeFirst();
        return (buttons & answer) ? answer : defaultButton;
    }
};

// Built before the window and destroyed after it, so that the window's
// destructor still asks this prompter.
struct PrompterHolder
{
    TestPrompter testPrompter;
};

// The window with a TestPrompter, its lists reachable as the window's own.
class TestWindow : private PrompterHolder, public MainWindow
{
public:
    explicit TestWindow(const QStringList &startPaths = QStringList(), const QString &startMask = QString(),
                        const QString &startKeyword = QString())
        : MainWindow(startPaths, startMask, startKeyword, &testPrompter)
    {
    }

    QList<QMessageBox::StandardButton> &answers = testPrompter.answers;
    QStringList &asked = testPrompter.asked;
    QList<QMessageBox::Icon> &icons = testPrompter.icons;
};

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qFatal("no child %s", name);
    return c;
}

inline void showAndActivate(QWidget &w)
{
    // The height the window tests were written for: the window fits itself
    // into the offscreen screen, which is 600 high.
    w.show();
    w.resize(w.width(), 800);
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
}

// Fills the inputs and presses Return in the first keyword field.
inline void startSearch(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask)
{
    auto *k1 = child<QComboBox>(w, "le_keyword1");
    k1->setEditText(keyword);
    child<QPlainTextEdit>(w, "pltePath")->setPlainText(paths);
    child<QComboBox>(w, "le_mask")->setEditText(mask);
    QTest::keyClick(k1, Qt::Key_Return);
}

// Waits until the search and the display of its results have ended.
inline void waitForEnd(MainWindow &w, int timeoutMs = 30000)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSearching() && !w.isBusy(), timeoutMs);
}

inline void search(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask)
{
    startSearch(w, keyword, paths, mask);
    waitForEnd(w);
}

// Puts the result view's cursor on the first line that starts with prefix
// (after `after` such lines) and lets the preview follow.
inline void clickResultLine(MainWindow &w, const QString &prefix, int after = 0)
{
    GrepEditor *view = w.results();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(prefix) && after-- == 0) {
            view->setTextCursor(QTextCursor(b));
            return;
        }
    }
    QFAIL(qPrintable("no result line starting with " + prefix));
}

// The marked words of a block of a view, in order: "foo=1 bar=2" for the
// first and second search-word colours.
inline QString marksOf(const QTextBlock &block)
{
    const ConfigStore &store = ConfigStore::instance();
    QStringList marks;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        const QColor colour = range.format.foreground().color();
        const QString word = block.text().mid(range.start, range.length);
        if (colour == store.findcolor1)
            marks << word + "=1";
        else if (colour == store.findcolor2)
            marks << word + "=2";
    }
    return marks.join(' ');
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The result text with the run time (which varies) replaced and the file
// groups (whose order depends on the worker threads) sorted.
inline QString normalised(const QString &text)
{
    QStringList lines = text.split('\n');
    for (QString &line : lines)
        line.replace(QRegularExpression("^処理時間: .*$"), "処理時間: X");
    QStringList groups;
    int i = 0;
    while (i < lines.size() && lines.at(i).startsWith("::")) {
        QString group = lines.at(i++);
        while (i < lines.size() && lines.at(i).startsWith("  "))
            group += '\n' + lines.at(i++);
        groups << group;
    }
    groups.sort();
    QStringList out = groups;
    out += lines.mid(i);
    return out.join('\n');
}

// The base of the window test classes: a fresh application folder for each
// test with a fixture tree inside it, and windows made as main() makes them.
class WindowTestCase : public QObject
{
protected:
    // From init() and cleanup().
    void makeAppFolder()
    {
        appDir.reset(new QTemporaryDir);
        QVERIFY(appDir->isValid());
        setAppFolder(appDir->path());
        root = appDir->path() + "/tree";
        QDir().mkpath(root);
    }
    void removeAppFolder() { appDir.reset(); }

    // A window built like main() builds it, from the hand-off file.
    std::unique_ptr<TestWindow> makeWindow()
    {
        const HandOff h = StartupSteps::readHandOff(appFolder());
        auto w = std::make_unique<TestWindow>(h.pathlist, h.mask, h.findword);
        showAndActivate(*w);
        return w;
    }

    // The same with the questions going to prompter.
    std::unique_ptr<MainWindow> makeWindow(Prompter *prompter)
    {
        const HandOff h = StartupSteps::readHandOff(appFolder());
        auto w = std::make_unique<MainWindow>(h.pathlist, h.mask, h.findword, prompter);
        showAndActivate(*w);
        return w;
    }

    // files files of 400 lines "foo" under root, perFolder to a folder.
    void writeFooTree(int files, int perFolder) const
    {
        QByteArray lines;
        for (int i = 0; i < 400; ++i)
            lines += "foo\n";
        for (int f = 0; f < files; ++f)
            writeFile(QString("%1/d%2/f%3.txt").arg(root).arg(f / perFolder).arg(f), lines);
    }

    std::unique_ptr<QTemporaryDir> appDir;
    QString root; // fixture folder inside the application folder
};

#endif
