// The kana and width toggles of the window: clicked, they drive the search;
// the log header records them and going back restores them.
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include "settings/configstore.h"
#include "tests/windowtest.h"

class tst_FoldWindow : public WindowTestCase
{
    Q_OBJECT

    static QString hits(MainWindow &w)
    {
        QStringList lines;
        for (const QString &line : w.results()->toPlainText().split('\n'))
            if (line.startsWith("  "))
                lines << line;
        return lines.join('\n');
    }
    static QString regexpHeaderLine()
    {
        for (const QString &line : QString::fromUtf8(readFile(appFolder() + "morfind.log")).split('\n'))
            if (line.startsWith("regexp  :"))
                return line;
        return QString();
    }
    static void clickToggle(MainWindow &w, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void togglesDriveTheSearchAndTheLog()
    {
        writeFile(root + "/a.txt", QString("旧ｶﾞｲﾄﾞ版\nがいど\nガイド\n").toUtf8());
        auto w = makeWindow();
        const ConfigStore &store = ConfigStore::instance();
        QVERIFY(!store.foldkana && !store.foldwidth);

        search(*w, "ガイド", root, "*.txt");
        QCOMPARE(hits(*w), QString("      3:    1:ガイド"));
        QTRY_COMPARE(regexpHeaderLine(), QString("regexp  :1"));

        clickToggle(*w, "btn_width");
        QVERIFY(store.foldwidth);
        QVERIFY(child<QPushButton>(*w, "btn_width")->toolTip().contains("オン"));
        search(*w, "ガイド", root, "*.txt");
        QCOMPARE(hits(*w), QString("      1:    3:旧ｶﾞｲﾄﾞ版\n"
                                   "      3:    1:ガイド"));
        QTRY_COMPARE(regexpHeaderLine(), QString("regexp  :1 flg=0x2000"));

        clickToggle(*w, "btn_kana");
        search(*w, "ガイド", root, "*.txt");
        QCOMPARE(hits(*w), QString("      1:    3:旧ｶﾞｲﾄﾞ版\n"
                                   "      2:    1:がいど\n"
                                   "      3:    1:ガイド"));
        QTRY_COMPARE(regexpHeaderLine(), QString("regexp  :1 flg=0x3000"));
        const QString folded = w->results()->toPlainText();
        // The marks cover the original characters of each folded hit, in
        // the result view and in the preview.
        QStringList marks;
        for (QTextBlock b = w->results()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith("  "))
                marks << marksOf(b);
        QCOMPARE(marks.join('|'), QString("ｶﾞｲﾄﾞ=1|がいど=1|ガイド=1"));
        clickResultLine(*w, "      1:");
        const auto previewMarks = [&] {
            QStringList found;
            for (QTextBlock b = w->preview()->document()->begin(); b.isValid(); b = b.next())
                if (!marksOf(b).isEmpty())
                    found << marksOf(b);
            return found.join('|');
        };
        QTRY_COMPARE(previewMarks(), QString("ｶﾞｲﾄﾞ=1|がいど=1|ガイド=1"));

        // Both off for a last search; going back brings both on again.
        clickToggle(*w, "btn_kana");
        clickToggle(*w, "btn_width");
        search(*w, "ガイド", root, "*.txt");
        QVERIFY(!store.foldkana && !store.foldwidth);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 30000);
        QTest::mouseClick(child<QToolButton>(*w, "arrowBackBtn"), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 30000);
        QCOMPARE(w->results()->toPlainText(), folded);
        QVERIFY(store.foldkana && store.foldwidth);
        QVERIFY(child<QPushButton>(*w, "btn_kana")->isChecked());
        QVERIFY(child<QPushButton>(*w, "btn_width")->isChecked());
    }

    void romajiToggleSearchesTheJapaneseWords()
    {
        writeFile(root + "/a.txt", QString("日本の検索\nにほん\nnihon\nほかの行\n").toUtf8());
        auto w = makeWindow();
        auto *button = child<QPushButton>(*w, "btn_romaji");
        if (!button->isEnabled())
            QSKIP(qPrintable(button->toolTip()));
        clickToggle(*w, "btn_romaji");
        QVERIFY(ConfigStore::instance().romaji);
        search(*w, "nihon", root, "*.txt");
        QCOMPARE(hits(*w), QString("      1:    1:日本の検索\n"
                                   "      2:    1:にほん\n"
                                   "      3:    1:nihon"));
        QTRY_COMPARE(regexpHeaderLine(), QString("regexp  :1 flg=0x4000"));
    }
};

QTEST_MAIN(tst_FoldWindow)
#include "tst_foldwindow.moc"
