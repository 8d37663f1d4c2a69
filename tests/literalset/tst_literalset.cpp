// The literals an alternation's matches hold, and the search for several of
// them at once in raw bytes.
#include <QtTest>

#include "engine/keywordprefilter.h"
#include "engine/literalset.h"

class TestLiteralSet : public QObject
{
    Q_OBJECT

private slots:
    // One literal per alternative, or none when an alternative may match
    // without one.
    void literalsOfAlternatives_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("literals");
        QTest::newRow("plain words") << "malloc|calloc|realloc"
                                     << "malloc,calloc,realloc";
        QTest::newRow("the longest run of each") << "sched_[a-z]+|pthread_\\w+|x\\.yz"
                                                 << "sched_,pthread_,yz";
        QTest::newRow("one group around them") << "(?:foo|bar)"
                                               << "foo,bar";
        QTest::newRow("a capturing group around them") << "(foo|bar)"
                                                       << "foo,bar";
        QTest::newRow("whole-word form") << "\\b(?:size|len)\\b"
                                         << "size,len";
        QTest::newRow("nested alternation inside a branch")
            << "にほん|日(本|の)" << QString::fromUtf8("にほん,日");
        QTest::newRow("a branch that may be empty") << "foo|x?"
                                                    << "";
        QTest::newRow("a branch of a class only") << "foo|[ab]+"
                                                  << "";
        QTest::newRow("no alternative") << "foo\\d+"
                                        << "";
        QTest::newRow("text inside a group does not count") << "(foo)|(bar)"
                                                            << "";
        QTest::newRow("a group then more") << "(foo|bar)baz"
                                           << "";
        QTest::newRow("inline options change the reading") << "(?i)foo|bar"
                                                           << "";
        QTest::newRow("an alternative bar inside a class") << "[|]foo|bar"
                                                           << "foo,bar";
        QTest::newRow("an escaped bar") << "ab\\|c|de"
                                        << "ab,de";
        QTest::newRow("malformed") << "(foo|bar"
                                   << "";
    }
    void literalsOfAlternatives()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, literals);
        QCOMPARE(KeywordPrefilter::alternativeLiterals(pattern).join(','), literals);
    }

    // The offset of the occurrence that ends first, from a given offset on.
    void firstOccurrence_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("at");
        QTest::newRow("the earliest of several") << QByteArray("xx realloc calloc malloc") << 0 << 3;
        QTest::newRow("from an offset") << QByteArray("malloc\ncalloc\n") << 1 << 7;
        QTest::newRow("none") << QByteArray("mallo\nc alloc") << 0 << -1;
        QTest::newRow("caseless needle") << QByteArray("x MALLOC") << 0 << 2;
        QTest::newRow("exact needle keeps its case") << QByteArray("x CALLOC calloc") << 0 << 9;
        QTest::newRow("at the very end") << QByteArray("abc calloc") << 0 << 4;
        QTest::newRow("from the end") << QByteArray("calloc") << 6 << -1;
    }
    void firstOccurrence()
    {
        if (!LiteralSet::available())
            QSKIP("built without the literal-set library, or it does not run on this processor");
        QFETCH(QByteArray, data);
        QFETCH(int, from);
        QFETCH(int, at);
        const auto set = LiteralSet::make({{"malloc", true}, {"calloc", false}, {"realloc", false}});
        QVERIFY(set);
        QCOMPARE(set->find(data.constData(), data.size(), from), qsizetype(at));
    }

    // The prefilter keeps a set for the forms whose bytes every text has,
    // and none when a text has no safe bytes in the form.
    void setsByForm()
    {
        if (!LiteralSet::available())
            QSKIP("built without the literal-set library, or it does not run on this processor");
        KeywordPrefilter prefilter(QString(), Qt::CaseSensitive);
        prefilter.setAlternatives({QStringLiteral("foo"), QString::fromUtf8("日本")});
        const LiteralSet *utf8 = prefilter.literalSet(TextDecoder::Utf8);
        QVERIFY(utf8);
        const QByteArray text = QString::fromUtf8("x\n に日本\n").toUtf8();
        QCOMPARE(utf8->find(text.constData(), text.size(), 0), qsizetype(6));
        QVERIFY(prefilter.literalSet(TextDecoder::ShiftJis));
        QVERIFY(!prefilter.literalSet(TextDecoder::Generic));
        KeywordPrefilter single(QString(), Qt::CaseSensitive);
        single.setAlternatives({QStringLiteral("foo")});
        QVERIFY(!single.literalSet(TextDecoder::Utf8));
        KeywordPrefilter replacement(QString(), Qt::CaseSensitive);
        replacement.setAlternatives({QStringLiteral("foo"), QString(QChar::ReplacementCharacter)});
        QVERIFY(!replacement.literalSet(TextDecoder::Utf8));
    }
};

QTEST_GUILESS_MAIN(TestLiteralSet)
#include "tst_literalset.moc"
