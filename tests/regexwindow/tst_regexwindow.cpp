// A regular-expression or whole-word search in Japanese text from the
// window: the toggles clicked, the search run, and the marks of the result
// view and the preview covering what the search found.
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

#include "settings/configstore.h"
#include "tests/windowtest.h"

class tst_RegexWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void marksCoverWhatTheSearchFound_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("regexp");
        QTest::addColumn<bool>("word");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("marks");
        QTest::newRow("script class") << "\\p{Han}+" << true << false
                                      << "      1:    4:abc日本語の検索\n"
                                         "      3:    1:漢字\n"
                                      << "日本語=1 検索=1|漢字=1";
        QTest::newRow("whole word beside kana")
            << "テスト" << false << true << "      2:    7:これはテストです テストケース\n"
            << "テスト=1";
        QTest::newRow("regexp whole word beside kana")
            << "テス." << true << true << "      2:    7:これはテストです テストケース\n"
            << "テスト=1";
    }
    void marksCoverWhatTheSearchFound()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, regexp);
        QFETCH(bool, word);
        QFETCH(QString, results);
        QFETCH(QString, marks);
        writeFile(root + "/a.txt",
                  QString("abc日本語の検索\nこれはテストです テストケース\n漢字\n").toUtf8());
        auto w = makeWindow();
        // The toggles as the user leaves them: clicked until they show the row's state.
        const ConfigStore &store = ConfigStore::instance();
        if (store.regexp != regexp)
            child<QPushButton>(*w, "btn_regexp")->click();
        if (store.wordFlag != word)
            child<QPushButton>(*w, "btn_word")->click();
        QCOMPARE(store.regexp, regexp);
        QCOMPARE(store.wordFlag, word);
        search(*w, keyword, root, "*.txt");
        const QString text = w->results()->toPlainText();
        QCOMPARE(text.mid(text.indexOf('\n') + 1, results.size()), results);

        QStringList resultMarks;
        for (QTextBlock b = w->results()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith("  "))
                resultMarks << marksOf(b);
        QCOMPARE(resultMarks.join('|'), marks);

        // The preview of the first hit marks the same words in the file.
        clickResultLine(*w, "  ");
        const auto previewMarks = [&] {
            QStringList found;
            for (QTextBlock b = w->preview()->document()->begin(); b.isValid(); b = b.next())
                if (!marksOf(b).isEmpty())
                    found << marksOf(b);
            return found.join('|');
        };
        QTRY_COMPARE(previewMarks(), marks);
    }
};

QTEST_MAIN(tst_RegexWindow)
#include "tst_regexwindow.moc"
