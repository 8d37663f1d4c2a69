#ifndef MATCHERROWS_H
#define MATCHERROWS_H

// The matcher's table: a file's text, the keywords, the window, the flags
// and the tab width, with the hit lines the result text shows for it. The
// engine test runs it through a search of files in several encodings, the
// line-matcher test through the one-file scan without threads.

#include <QtTest>

#include <QMap>

#include "engine/searchtypes.h"

inline void addMatcherRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("k1");
    QTest::addColumn<QString>("k2");
    QTest::addColumn<QString>("k3");
    QTest::addColumn<int>("plusline");
    QTest::addColumn<int>("flg");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("hits");

    auto numbered = [](int n, const QMap<int, QString> &lines) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << lines.value(i, QString("line %1").arg(i));
        return out.join('\n') + "\n";
    };
    QTest::newRow("plain hit with its column") << "a\nb\nint foo = 1;\n"
                                               << "foo"
                                               << ""
                                               << "" << 0 << 0 << 4 << "      3:    5:int foo = 1;\n";
    QTest::newRow("first occurrence of a line only")
        << "foo foo\nxfoo\n"
        << "foo"
        << ""
        << "" << 0 << 0 << 4 << "      1:    1:foo foo\n      2:    2:xfoo\n";
    QTest::newRow("tab runs to the next multiple of tabcolm")
        << "\tabfoo\n"
        << "foo"
        << ""
        << "" << 0 << 0 << 4 << "      1:    7:\tabfoo\n";
    QTest::newRow("tab width 8") << "ab\tfoo\n"
                                 << "foo"
                                 << ""
                                 << "" << 0 << 0 << 8 << "      1:    9:ab\tfoo\n";
    QTest::newRow("tab width below 1 counts as 1") << "\t\tfoo\n"
                                                   << "foo"
                                                   << ""
                                                   << "" << 0 << 0 << 0 << "      1:    3:\t\tfoo\n";
    QTest::newRow("wide and half-width characters take two columns")
        << QString::fromUtf8("日本foo\nｶﾀfoo\n") << "foo"
        << ""
        << "" << 0 << 0 << 4 << QString::fromUtf8("      1:    5:日本foo\n      2:    5:ｶﾀfoo\n");
    QTest::newRow("numbers above five digits widen the field") << numbered(100001, {{100001, "foo"}}) << "foo"
                                                               << ""
                                                               << "" << 0 << 0 << 4 << "  100001:    1:foo\n";
    QTest::newRow("whole word plain reports the first plain occurrence")
        << "foobar foo\nfoobar\n"
        << "foo"
        << ""
        << "" << 0 << int(SearchFlag::WholeWord) << 4 << "      1:    1:foobar foo\n";
    QTest::newRow("whole word regexp reports the word")
        << "foobar foo\nfoobar\n"
        << "foo"
        << ""
        << "" << 0 << int(SearchFlag::WholeWord | SearchFlag::Regexp) << 4 << "      1:    8:foobar foo\n";
    QTest::newRow("keyword 2 inside the window") << numbered(14, {{10, "k1 here"}, {12, "k2 here"}}) << "k1"
                                                 << "k2"
                                                 << "" << 2 << 0 << 4 << "     10:    1:k1 here\n";
    QTest::newRow("keyword 2 past the window") << numbered(14, {{10, "k1 here"}, {13, "k2 here"}}) << "k1"
                                               << "k2"
                                               << "" << 2 << 0 << 4 << "";
    QTest::newRow("keyword 2 before keyword 1 does not count")
        << numbered(14, {{9, "k2 here"}, {10, "k1 here"}}) << "k1"
        << "k2"
        << "" << 2 << 0 << 4 << "";
    QTest::newRow("keyword 2 on the keyword-1 line") << "x\nk1 and k2\n"
                                                     << "k1"
                                                     << "k2"
                                                     << "" << 0 << 0 << 4 << "      2:    1:k1 and k2\n";
    QTest::newRow("a newer keyword-1 line replaces the waiting one")
        << numbered(14, {{10, "k1 old"}, {11, "k1 new"}, {12, "k2"}}) << "k1"
        << "k2"
        << "" << 5 << 0 << 4 << "     11:    1:k1 new\n";
    QTest::newRow("keyword 2 as a regular expression")
        << "k1\nzz\nbaz\n"
        << "k1"
        << "ba[rz]"
        << "" << 2 << int(SearchFlag::Regexp) << 4 << "      1:    1:k1\n";
    QTest::newRow("keyword 3 on the keyword-1 line suppresses it")
        << "foo bad\nfoo\nbad\n"
        << "foo"
        << ""
        << "bad" << 0 << 0 << 4 << "      2:    1:foo\n";
    QTest::newRow("keyword 3 ends the wait for keyword 2") << "foo\nfoo bad\nbar\n"
                                                           << "foo"
                                                           << "bar"
                                                           << "bad" << 5 << 0 << 4 << "";
    QTest::newRow("ignore case matches the Kelvin and long s signs")
        << QString::fromUtf8("x\u212Ay\nmiſt\nnone\n") << "k"
        << ""
        << "" << 0 << int(SearchFlag::IgnoreCase) << 4 << QString::fromUtf8("      1:    2:x\u212Ay\n");
    // The dash keeps the detector from taking the short UTF-8 file for EUC-JP.
    QTest::newRow("ignore case with long s") << QString::fromUtf8("miſt\nmist\nnone \u2014\n") << "ST"
                                             << ""
                                             << "" << 0 << int(SearchFlag::IgnoreCase) << 4
                                             << QString::fromUtf8("      1:    3:miſt\n      2:    3:mist\n");
    QTest::newRow("regexp plus ignore case, the window's default")
        << "xFOO\nfoo\nfo\n"
        << "Foo"
        << ""
        << "" << 0 << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << 4
        << "      1:    2:xFOO\n      2:    1:foo\n";
    QTest::newRow("regexp with operators")
        << "foo\nfoooo!\nfo\n"
        << "fo{3,}!"
        << ""
        << "" << 0 << int(SearchFlag::Regexp) << 4 << "      2:    1:foooo!\n";
    QTest::newRow("an invalid regexp matches nothing") << "(\nfoo\n"
                                                       << "("
                                                       << ""
                                                       << "" << 0 << int(SearchFlag::Regexp) << 4 << "";
    QTest::newRow("an empty line is never reported") << "\nfoo\n\n"
                                                     << "^$"
                                                     << ""
                                                     << "" << 0 << int(SearchFlag::Regexp) << 4 << "";
    QTest::newRow("a lone CR ends a line") << "fo\ro\nab\rcfoo\n"
                                           << "foo"
                                           << ""
                                           << "" << 0 << 0 << 4 << "      4:    2:cfoo\n";
    QTest::newRow("CRLF counts as one line break")
        << "a\r\nfoo\r\n\r\nfoo"
        << "foo"
        << ""
        << "" << 0 << 0 << 4 << "      2:    1:foo\n      4:    1:foo\n";
    QTest::newRow("a keyword with a line break never matches") << "a\nb\n"
                                                               << "a\nb"
                                                               << ""
                                                               << "" << 0 << 0 << 4 << "";
    QTest::newRow("hit on the last line without a break") << "a\nfoo"
                                                          << "foo"
                                                          << ""
                                                          << "" << 0 << 0 << 4 << "      2:    1:foo\n";
}

#endif
