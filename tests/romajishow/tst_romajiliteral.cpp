// Romaji keyword 1 holding characters that mean something in an expression
// ("a(b", "c++", "x.y") is found as typed, beside the words migemo reads it
// as: through the engine in every encoding, and through morfind-grep.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/migemoquery.h"
#include "engine/romajiexpansion.h"
#include "tests/engine/searchharness.h"

namespace {

const char fixture[] = "call a(b) here\n"
                       "c++ and c\n"
                       "x.y\n"
                       "xzy\n"
                       "[tag] line\n"
                       "tag only\n"
                       "path a\\b\n"
                       "ab\n"
                       "全文検索\n"
                       "けんさく\n"
                       "why? not\n"
                       "who\n";

// Each file of the tree, named for the encoding it is written in.
const char *const encodings[] = {"UTF-8", "Shift-JIS", "EUC-JP", "UTF-16LE"};

QString fileName(const char *codec)
{
    return QString::fromLatin1(codec).remove('-') + ".txt";
}

} // namespace

class tst_RomajiLiteral : public QObject
{
    Q_OBJECT

    QTemporaryDir tree;
    QString root; // ends in "/"

    // The result text every path must give: the hits in each file.
    static QString expectedText(const QString &hits)
    {
        QStringList names;
        for (const char *codec : encodings)
            names << fileName(codec);
        names.sort();
        QString text;
        for (const QString &name : names)
            text += "::" + name + "\n" + hits;
        return text;
    }

private slots:
    void initTestCase()
    {
        if (!MigemoQuery::available())
            QSKIP(qPrintable(MigemoQuery::unavailableReason()));
        QVERIFY(tree.isValid());
        root = tree.path() + "/";
        for (const char *codec : encodings)
            writeFile(root + fileName(codec),
                      encode(QString::fromUtf8(fixture), codec, QByteArray(codec) == "UTF-16LE"));
    }

    void typedTextIsFoundLiterally_data();
    void typedTextIsFoundLiterally();
    void commandLineFindsTypedText();
};

void tst_RomajiLiteral::typedTextIsFoundLiterally_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("hits");
    QTest::newRow("parenthesis") << "a(b"
                                 << "      1:    6:call a(b) here\n";
    QTest::newRow("plus signs") << "c++"
                                << "      2:    1:c++ and c\n";
    // The dot is no wildcard: xzy is not found.
    QTest::newRow("dot") << "x.y"
                         << "      3:    1:x.y\n";
    QTest::newRow("brackets") << "[tag]"
                              << "      5:    1:[tag] line\n";
    // A valid expression, but one that would find "who" too.
    QTest::newRow("question mark") << "why?"
                                   << "     11:    1:why? not\n";
    QTest::newRow("backslash") << "a\\b"
                               << "      7:    6:path a\\b\n";
    QTest::newRow("plain romaji") << "kensaku"
                                  << "      9:    5:全文検索\n"
                                     "     10:    1:けんさく\n";
}

void tst_RomajiLiteral::typedTextIsFoundLiterally()
{
    QFETCH(QString, keyword);
    QFETCH(QString, hits);
    const RomajiExpansion expansion(keyword);
    QCOMPARE(expansion.outcome(), RomajiExpansion::Expanded);
    const QRegularExpression rx(expansion.expression());
    QVERIFY2(rx.isValid(), qPrintable(rx.errorString() + ": " + rx.pattern()));
    QVERIFY2(rx.match(keyword).captured() == keyword, qPrintable(rx.pattern()));

    Search s;
    s.paths = QStringList{root};
    s.keyword1 = keyword;
    s.flg = SearchFlag::Romaji;
    const QString expected = expectedText(hits);
    QCOMPARE(render(runSpool(s, ScanSettings()).results, root), expected);
    for (const int threads : {2, 0})
        QCOMPARE(render(runEngine(s, ScanSettings(), threads).results, root), expected);
    // The regexp toggle changes nothing: the expression is what is searched.
    s.flg |= SearchFlag::Regexp;
    QCOMPARE(render(runSpool(s, ScanSettings()).results, root), expected);
}

void tst_RomajiLiteral::commandLineFindsTypedText()
{
    QProcess p;
    p.start(qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep", {"--romaji", "c++", root});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             "morfind-grep: --romaji c++ → (?:ｃ＋＋|C\\+\\+|Ｃ＋＋|c(?:ッ\\+|っ\\+|\\+\\+))\n");
    QCOMPARE(p.exitCode(), 0);
    QVector<QString> lines;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        lines << line;
    QCOMPARE(render(lines, root), expectedText("      2:    1:c++ and c\n"));
}

QTEST_GUILESS_MAIN(tst_RomajiLiteral)
#include "tst_romajiliteral.moc"
