#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "views/grepeditor.h"

namespace {

// A result of file lines and hit lines longer than any width the tests
// give the view, so that a wrapped or cut line would show.
QString resultText(int hits)
{
    QStringList lines;
    for (int i = 0; i < hits; ++i) {
        if (i % 50 == 0)
            lines << QString("::/home/user/src/module%1/file%2.cpp").arg(i / 500).arg(i / 50);
        lines << QString("  %1:   12:int value%2 = compute(\"a long literal of the hit line\", %2, "
                         "another_argument, yet_another_argument); // the keyword foo is here, far right")
                     .arg(i % 50 + 1, 5)
                     .arg(i);
    }
    return lines.join('\n');
}

// A result view alone in a window, as the main window holds it: the
// window's size gives the view its size.
struct ViewWindow
{
    ViewWindow(const QString &text, const QSize &size)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new GrepEditor(true, ViewSettings(), &window);
        layout->addWidget(view);
        view->setPlainText(text);
        window.resize(size);
        window.show();
    }
    QWidget window;
    GrepEditor *view;
};

// The view where the tests leave it: top line and cursor block:column.
QString place(GrepEditor &view)
{
    const QTextCursor c = view.textCursor();
    return QString("top %1, cursor %2:%3")
        .arg(view.cursorForPosition(QPoint(1, 1)).blockNumber())
        .arg(c.blockNumber())
        .arg(c.positionInBlock());
}

void settle(QWidget &window)
{
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}

// The viewport as painted, without the blinking text cursor.
QImage shown(GrepEditor &view)
{
    const int width = view.cursorWidth();
    view.setCursorWidth(0);
    QCoreApplication::processEvents();
    const QScopeGuard back([&]() { view.setCursorWidth(width); });
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Scrolls the view to line top and puts the cursor in line at column.
void moveTo(GrepEditor &view, int top, int line, int column)
{
    QTextCursor cursor(view.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    view.setTextCursor(cursor);
    view.verticalScrollBar()->setValue(top);
}

} // namespace

class tst_ResultScale : public QObject
{
    Q_OBJECT

private slots:
    void widthChangeKeepsTheViewAsBuiltAtThatWidth_data();
    void widthChangeKeepsTheViewAsBuiltAtThatWidth();
};

void tst_ResultScale::widthChangeKeepsTheViewAsBuiltAtThatWidth_data()
{
    QTest::addColumn<int>("fromWidth");
    QTest::addColumn<int>("toWidth");
    QTest::addColumn<int>("toHeight");
    QTest::newRow("wider") << 500 << 900 << 400;
    QTest::newRow("narrower") << 900 << 400 << 400;
    QTest::newRow("narrower and lower") << 900 << 400 << 250;
    QTest::newRow("wider and taller") << 500 << 900 << 600;
    QTest::newRow("narrower, then wider again") << 700 << 300 << 400;
}

// The view's width changes while its lines keep their layouts: it shows
// what a view made at the new width shows, keeps its top line and cursor,
// moves by lines with the cursor keys and scrolls to the end of a line.
void tst_ResultScale::widthChangeKeepsTheViewAsBuiltAtThatWidth()
{
    QFETCH(int, fromWidth);
    QFETCH(int, toWidth);
    QFETCH(int, toHeight);
    const QString text = resultText(3000);
    ViewWindow changed(text, QSize(fromWidth, 400));
    settle(changed.window);
    moveTo(*changed.view, 1200, 1204, 40);
    QCoreApplication::processEvents();
    QCOMPARE(place(*changed.view), QString("top 1200, cursor 1204:40"));

    changed.window.resize(toWidth, toHeight);
    QCoreApplication::processEvents();
    if (QByteArray(QTest::currentDataTag()).contains("again")) {
        changed.window.resize(fromWidth + 200, toHeight);
        QCoreApplication::processEvents();
        toWidth = fromWidth + 200;
    }
    QCOMPARE(changed.view->width(), toWidth);
    QCOMPARE(place(*changed.view), QString("top 1200, cursor 1204:40"));

    ViewWindow fresh(text, QSize(toWidth, toHeight));
    settle(fresh.window);
    moveTo(*fresh.view, 1200, 1204, 40);
    QCOMPARE(shown(*changed.view), shown(*fresh.view));

    // End goes to the end of the line, not of a wrapped part; Down to the
    // next line at the same column.
    QTest::keyClick(changed.view, Qt::Key_End);
    const QTextCursor end = changed.view->textCursor();
    QCOMPARE(end.positionInBlock(), end.block().length() - 1);
    QTest::keyClick(changed.view, Qt::Key_Home);
    QTest::keyClick(changed.view, Qt::Key_Down);
    QCOMPARE(place(*changed.view), QString("top 1200, cursor 1205:0"));

    // The horizontal scroll bar still reaches the end of the widest line.
    QTest::keyClick(changed.view, Qt::Key_End);
    QScrollBar *bar = changed.view->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QVERIFY(changed.view->viewport()->rect().contains(changed.view->cursorRect().center()));
}

QTEST_MAIN(tst_ResultScale)
#include "tst_resultscale.moc"
