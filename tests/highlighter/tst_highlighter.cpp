#include <QtTest>

#include <QDir>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "views/commentscanner.h"
#include "views/findregexp.h"
#include "views/highlighter.h"
#include "views/viewsettings.h"

namespace {

// Colours that tell the formats apart; the two comment formats share one.
struct Tag
{
    const char *name;
    QColor ViewSettings::*colour;
    const char *value;
};
const Tag tags[] = {
    {"com", &ViewSettings::comment, "#000001"}, {"lit", &ViewSettings::literal, "#000002"},
    {"kw", &ViewSettings::keyword, "#000003"},  {"res", &ViewSettings::reserved, "#000004"},
    {"val", &ViewSettings::value, "#000005"},   {"file", &ViewSettings::fileName, "#000006"},
    {"f1", &ViewSettings::find1, "#000007"},    {"f2", &ViewSettings::find2, "#000008"},
};
// Stored as the configured background and expected behind every coloured run, so a format that
// leaves its background unset is noticed.
const char backColour[] = "#0a0b0c";

// Turns a format back into its label. Deviations are appended to the label instead of being
// asserted here, so they show up in the text that QCOMPARE prints. A foreground that is not in the
// table gives "?".
QString tagFor(const QTextCharFormat &format)
{
    QString name = QStringLiteral("?");
    for (const Tag &t : tags) {
        if (format.foreground().color() == QColor(t.value))
            name = QLatin1String(t.name);
    }
    if (format.background().color() != QColor(backColour))
        name += QLatin1String("/bg?");
    // Bold and "file" must go together, so the check fails both ways: a bold keyword gives
    // "kw/weight?", and a file format that is not bold gives "file/weight?".
    if ((format.fontWeight() == QFont::Bold) != (name == QLatin1String("file")))
        name += QLatin1String("/weight?");
    return name;
}

// Each block as "n: text" with every coloured run written «tag:text».
QString render(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QVector<QString> at(text.size());
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            for (int i = range.start; i < range.start + range.length && i < text.size(); ++i)
                at[i] = tagFor(range.format);
        }
        out += QString::number(block.blockNumber() + 1) + QLatin1String(": ");
        int i = 0;
        while (i < text.size()) {
            int j = i;
            while (j < text.size() && at[j] == at[i])
                ++j;
            const QString run = text.mid(i, j - i);
            out += at[i].isEmpty() ? run
                                   : QString::fromUtf8("«") + at[i] + ':' + run + QString::fromUtf8("»");
            i = j;
        }
        out += '\n';
    }
    return out;
}

FindRegExp word(const QString &pattern)
{
    return pattern.isEmpty() ? FindRegExp() : FindRegExp(pattern);
}

// The colours above and the test's language list.
ViewSettings settings;

// A document with a highlighter, laid out as the views lay it out.
struct Highlighted
{
    Highlighted(const QString &suffix, bool grep, const QString &text)
    {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        highlighter = new Highlighter(&document, settings);
        highlighter->setGrepMode(grep);
        highlighter->setLanguage(suffix, QString());
        document.setPlainText(text);
    }
    QTextDocument document;
    Highlighter *highlighter;
};

// The literal and comment rules read directly, one search per question:
// slow on long lines, but plainly what the rules say.
struct DirectReading
{
    QRegExp single;
    QRegExp start;
    QRegExp end;
    bool commentHasApostrophe = false;
    QRegExp quoteRx{"\"[^\"]*"};
    QRegExp apostropheRx{"'[^']*"};

    static int closingQuote(const QString &text, int from, QChar quote)
    {
        for (int p = qMax(from, 0); p < text.length(); ++p) {
            if (p == 0 ? text.at(0) == quote : p >= 2 && text.at(p) == quote && text.at(p - 1) != '\\')
                return p;
        }
        return -1;
    }

    int singleLineComment(const QString &text, int from)
    {
        if (single.isEmpty())
            return -1;
        const int c = single.indexIn(text, from);
        if (c < 0)
            return c;
        for (int p = from; p < text.length();) {
            int q = quoteRx.indexIn(text, p);
            int k = closingQuote(text, q + 1, '"');
            if (q < 0) {
                if (commentHasApostrophe)
                    return c;
                q = apostropheRx.indexIn(text, p);
                k = closingQuote(text, q + 1, '\'');
                if (q < 0)
                    return c;
            }
            if (k < 0)
                return c;
            if (q < c && c < k)
                return -1;
            p = k + 1;
        }
        return c;
    }

    int delimiter(const QString &text, int from, QRegExp &rx)
    {
        const int c = singleLineComment(text, from);
        const int m = rx.indexIn(text, from);
        if ((c >= 0 && c < m) || m < 0)
            return -1;
        int q = quoteRx.indexIn(text, from);
        int k = closingQuote(text, q + 1, '"');
        if (q < 0) {
            if (commentHasApostrophe)
                return m;
            q = apostropheRx.indexIn(text, from);
            k = closingQuote(text, q + 1, '\'');
        }
        if (q >= 0 && k >= 0 && q < k && ((q < m && m < k) || k < m))
            return delimiter(text, k + 1, rx);
        return m;
    }
};

} // namespace

class TestHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void highlight_data();
    void highlight();
    void searchWordsFollowTheToggles_data();
    void searchWordsFollowTheToggles();
    void searchWordsInJapaneseTextMarkWhatTheSearchFinds_data();
    void searchWordsInJapaneseTextMarkWhatTheSearchFinds();
    void ruleChangesReplaceTheSearchWords();
    void emptyMatchingPatternsDoNotStall();
    void languageWithoutDefinitionDropsOldComments();
    void fileWithoutSuffixKeepsPreviousComments();
    void commentsFollowTheLanguageShownNow_data();
    void commentsFollowTheLanguageShownNow();
    void alternationMarksOnlyALiteralBar();
    void editedDocumentEqualsFreshOne_data();
    void editedDocumentEqualsFreshOne();
    void linesBelowAnEditStayInCommentColour_data();
    void linesBelowAnEditStayInCommentColour();
    void wholeWordRulesMatchLikeTheirPatterns();
    void lazyHighlightingEqualsAPassFromTheTop_data();
    void lazyHighlightingEqualsAPassFromTheTop();
    void commentScanAgreesWithDirectReading_data();
    void commentScanAgreesWithDirectReading();
    void shippedDefinitions_data();
    void shippedDefinitions();

    void escapeRegExp_data();
    void escapeRegExp();

private:
    QTemporaryDir dir;
};

void TestHighlighter::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("list"));

    for (const Tag &t : tags)
        settings.*t.colour = QColor(t.value);
    settings.background = QColor(backColour);
    settings.languages.folder = dir.path() + "/list/";
    settings.languages.names = QStringList{"clike", "hash", "basic", "empty"};
    settings.languages.suffixes = QStringList{"c", "sh", "vb", "em"};

    auto write = [this](const QString &name, const QByteArray &text) {
        QFile f(dir.path() + "/list/" + name + ".lst");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // A C-like language: both comment kinds; "int" is in both word lists.
    write("clike", "[comment]\n"
                   "singleLine=//\n"
                   "multiLineStart=/\\*\n"
                   "multiLineEnd=\\*/\n"
                   "[WordReserve]\n"
                   "int\n"
                   "return\n"
                   "[reserve]\n"
                   "#[a-z]+\n"
                   "[WordKeywords]\n"
                   "int\n"
                   "if\n"
                   "[keywords]\n"
                   "KEY=[0-9]+\n");
    // Single-line comments only: the comment rule lets later rules show through.
    write("hash", "[comment]\n"
                  "singleLine=#.*\n"
                  "[WordReserve]\n"
                  "echo\n"
                  "\n\n");
    // The comment marker is an apostrophe: apostrophes quote no literals.
    write("basic", "[comment]\n"
                   "singleLine='.*\n"
                   "[WordReserve]\n"
                   "Dim\n"
                   "\n\n");
    // Delimiters and a keyword that can match nothing at all.
    write("empty", "[comment]\n"
                   "multiLineStart=q*\n"
                   "multiLineEnd=z*\n"
                   "[keywords]\n"
                   "x*\n"
                   "\n\n");
}

void TestHighlighter::highlight_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("grep");
    QTest::addColumn<QString>("find1");
    QTest::addColumn<QString>("find2");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("reserved word wins over keyword, value over keyword")
        << "c" << false << ""
        << ""
        << "int if KEY=42 0x1F x2 true #define\n"
        << QString::fromUtf8("1: «res:int» «kw:if» «kw:KEY=»«val:42» «val:0x1F» x2 «val:true» «res:#define»\n"
                             "2: \n");
    QTest::newRow("search words over keywords, the second over the first")
        << "c" << false << "in"
        << "nt"
        << "int print" << QString::fromUtf8("1: «f1:i»«f2:nt» pr«f1:i»«f2:nt»\n");
    QTest::newRow("literals over keywords, search words over literals")
        << "c" << false << "if"
        << ""
        << "if (\"int if\") 'i';"
        << QString::fromUtf8("1: «f1:if» («lit:\"int »«f1:if»«lit:\"») «lit:'i'»;\n");
    QTest::newRow("escaped quotes do not close a literal")
        << "c" << false << ""
        << ""
        << "s = \"a\\\"b\" int;\n"
           "t = \"x\\\\\" int \";\n"
           "\"\" int"
        << QString::fromUtf8("1: s = «lit:\"a\\\"b\"» «res:int»;\n"
                             "2: t = «lit:\"x\\\\\" int \"»;\n"
                             "3: \"\" «res:int»\n");
    QTest::newRow("single-line comment covers every rule colour but the search words")
        << "c" << false << "int"
        << ""
        << "int x; // int 10 \"s\"\n"
           "//"
        << QString::fromUtf8("1: «f1:int» x; «com:// »«f1:int»«com: 10 \"s\"»\n"
                             "2: «com://»\n");
    // The marks of both words win over the comment colour in either view,
    // the second word's over the first's, on every line of a comment.
    QTest::newRow("search words in a documentation comment")
        << "c" << false << "foo"
        << "oo"
        << "/// returns foo if \"foo\"\n"
           "int x; /* foo\n"
           "   foo */ foo"
        << QString::fromUtf8("1: «com:/// returns »«f1:f»«f2:oo»«com: if \"»«f1:f»«f2:oo»«com:\"»\n"
                             "2: «res:int» x; «com:/* »«f1:f»«f2:oo»\n"
                             "3: «com:   »«f1:f»«f2:oo»«com: */» «f1:f»«f2:oo»\n");
    QTest::newRow("grep mode: search words in comment hits")
        << "c" << true << "foo"
        << ""
        << "::x.c\n"
           "    3:    5:/// foo here\n"
           "    4:    1:/* a foo */ int"
        << QString::fromUtf8("1: «file:::x.c»\n"
                             "2:     «val:3»:    «val:5»:«com:/// »«f1:foo»«com: here»\n"
                             "3:     «val:4»:    «val:1»:«com:/* a »«f1:foo»«com: */» «res:int»\n");
    // The marker's first match lies in a literal: the line has no comment,
    // only the comment rule's own match is coloured.
    QTest::newRow("comment markers inside literals")
        << "c" << false << ""
        << ""
        << "a = \"//\" int // rest stays plain\n"
           "b = \"/*\" int;\n"
           "c = 1;"
        << QString::fromUtf8("1: a = «lit:\"//\"» «res:int» «com://» rest stays plain\n"
                             "2: b = «lit:\"/*\"» «res:int»;\n"
                             "3: c = «val:1»;\n");
    QTest::newRow("multi-line comment across blocks with an empty line")
        << "c" << false << ""
        << ""
        << "int a; /* open \"q\"\n"
           "int b\n"
           "\n"
           "c */ int d; /* one */ e\n"
           "f"
        << QString::fromUtf8("1: «res:int» a; «com:/* open \"q\"»\n"
                             "2: «com:int b»\n"
                             "3: \n"
                             "4: «com:c */» «res:int» d; «com:/* one */» e\n"
                             "5: f\n");
    QTest::newRow("a line inside a comment is comment up to the close")
        << "c" << false << ""
        << ""
        << "/*\n"
           "  x = 1; /* old */\n"
           "  y = 2;"
        << QString::fromUtf8("1: «com:/*»\n"
                             "2: «com:  x = 1; /* old */»\n"
                             "3:   y = «val:2»;\n");
    QTest::newRow("opening delimiter in a still-open comment nests")
        << "c" << false << ""
        << ""
        << "/* a\n"
           "/* b\n"
           "c */\n"
           "d */ int"
        << QString::fromUtf8("1: «com:/* a»\n"
                             "2: «com:/* b»\n"
                             "3: «com:c */»\n"
                             "4: «com:d */» «res:int»\n");
    QTest::newRow("comment rule without multi-line comments lets later rules show")
        << "sh" << false << ""
        << ""
        << "echo 5 # echo 7 \"s\""
        << QString::fromUtf8("1: «res:echo» «val:5» «com:# »«res:echo»«com: »«val:7»«com: \"s\"»\n");
    QTest::newRow("apostrophe comment marker quotes no literals")
        << "vb" << false << ""
        << ""
        << "Dim s = \"it's\" ' note \"x\""
        << QString::fromUtf8("1: «res:Dim» s = «lit:\"it's\"»«com: ' note \"x\"»\n");
    QTest::newRow("grep mode: file lines and numbers")
        << "" << true << "int"
        << ""
        << "::/src/a 10.c\n"
           "    5:   12:int x = 10; // 3\n"
           "::C:\\int\\b.c"
        << QString::fromUtf8("1: «file:::/src/a »«val:10»«file:.c»\n"
                             "2:     «val:5»:   «val:12»:«f1:int» x = «val:10»; // «val:3»\n"
                             "3: «file:::C:\\»«f1:int»«file:\\b.c»\n");
    QTest::newRow("grep mode with a language: no comment rule, comments still found")
        << "c" << true << ""
        << ""
        << "::x.c\n"
           "    1:    1:int a; // 2 int\n"
           "    2:    1:/* c"
        << QString::fromUtf8("1: «file:::x.c»\n"
                             "2:     «val:1»:    «val:1»:«res:int» a; «com:// 2 int»\n"
                             "3:     «val:2»:    «val:1»:«com:/* c»\n");
}

void TestHighlighter::highlight()
{
    QFETCH(QString, suffix);
    QFETCH(bool, grep);
    QFETCH(QString, find1);
    QFETCH(QString, find2);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    Highlighted h(suffix, grep, text);
    // Nothing edits the text after this call, so setting the words has to recolour the filled
    // document by itself.
    h.highlighter->setFindWords(word(find1), word(find2));
    QCOMPARE(render(h.document), expected);

    // The same result when the text arrives after the rules.
    Highlighted late(suffix, grep, QString());
    late.highlighter->setFindWords(word(find1), word(find2));
    late.document.setPlainText(text);
    QCOMPARE(render(late.document), expected);
}

void TestHighlighter::searchWordsFollowTheToggles_data()
{
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");

    QTest::newRow("regexp: an alternation marks each branch")
        << true << false << false << "a|b"
        << QString::fromUtf8("1: «f1:a»|«f1:b» «f1:ab» «f1:a».«f1:b» «f1:a»x«f1:b» Foo foo«f1:ba»r foo\n");
    QTest::newRow("regexp: a dot matches any character")
        << true << false << false << "a.b"
        << QString::fromUtf8("1: «f1:a|b» ab «f1:a.b» «f1:axb» Foo foobar foo\n");
    // The boundaries hold for every alternative, as in the search.
    QTest::newRow("regexp, whole word: every alternative a whole word")
        << true << true << false << "fo+|ab"
        << QString::fromUtf8("1: a|b «f1:ab» a.b axb Foo foobar «f1:foo»\n");
    QTest::newRow("plain text: a dot is a dot")
        << false << false << false << "a.b" << QString::fromUtf8("1: a|b ab «f1:a.b» axb Foo foobar foo\n");
    QTest::newRow("whole word")
        << false << true << false << "foo" << QString::fromUtf8("1: a|b ab a.b axb Foo foobar «f1:foo»\n");
    QTest::newRow("whole word inside the line")
        << false << true << false << "ab" << QString::fromUtf8("1: a|b «f1:ab» a.b axb Foo foobar foo\n");
    QTest::newRow("whole word ignoring case")
        << false << true << true << "foo"
        << QString::fromUtf8("1: a|b ab a.b axb «f1:Foo» foobar «f1:foo»\n");
    QTest::newRow("empty keyword marks nothing")
        << true << false << false << "" << QString::fromUtf8("1: a|b ab a.b axb Foo foobar foo\n");
}

void TestHighlighter::searchWordsFollowTheToggles()
{
    QFETCH(bool, regexp);
    QFETCH(bool, wholeWord);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, keyword);
    QFETCH(QString, expected);

    Highlighted h(QString(), true, "a|b ab a.b axb Foo foobar foo");
    h.highlighter->setFindWord(makeFindRegExp(keyword, FindOptions{ignoreCase, wholeWord, regexp}));
    QCOMPARE(render(h.document), expected);
}

void TestHighlighter::searchWordsInJapaneseTextMarkWhatTheSearchFinds_data()
{
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");
    QTest::newRow("script class")
        << true << false << "\\p{Han}+"
        << QString::fromUtf8("1: これはテストです テストケース testのテスト «f1:日本語»の«f1:検索»ツール\n");
    QTest::newRow("whole word beside kana")
        << false << true << "テスト"
        << QString::fromUtf8("1: これは«f1:テスト»です テストケース testの«f1:テスト» 日本語の検索ツール\n");
    QTest::newRow("regexp whole word beside kana")
        << true << true << "テス."
        << QString::fromUtf8("1: これは«f1:テスト»です テストケース testの«f1:テスト» 日本語の検索ツール\n");
    QTest::newRow("latin whole word before kana")
        << false << true << "test"
        << QString::fromUtf8("1: これはテストです テストケース «f1:test»のテスト 日本語の検索ツール\n");
    QTest::newRow("lazy repeat")
        << true << false << "テ.*?ト"
        << QString::fromUtf8(
               "1: これは«f1:テスト»です «f1:テスト»ケース testの«f1:テスト» 日本語の検索ツール\n");
}

// The marks cover exactly what the search reports for the same keyword.
void TestHighlighter::searchWordsInJapaneseTextMarkWhatTheSearchFinds()
{
    QFETCH(bool, regexp);
    QFETCH(bool, wholeWord);
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    Highlighted h(QString(), true,
                  QString::fromUtf8("これはテストです テストケース testのテスト 日本語の検索ツール"));
    h.highlighter->setFindWord(makeFindRegExp(keyword, FindOptions{false, wholeWord, regexp}));
    QCOMPARE(render(h.document), expected);
}

void TestHighlighter::ruleChangesReplaceTheSearchWords()
{
    Highlighted h("c", false, "int if");
    h.highlighter->setFindWords(FindRegExp("if"), FindRegExp("int"));
    QCOMPARE(render(h.document), QString::fromUtf8("1: «f2:int» «f1:if»\n"));
    h.highlighter->setFindWord(FindRegExp("in"));
    QCOMPARE(render(h.document), QString::fromUtf8("1: «f1:in»«res:t» «kw:if»\n"));
    h.highlighter->setFindWords(FindRegExp(), FindRegExp("f"));
    QCOMPARE(render(h.document), QString::fromUtf8("1: «res:int» «kw:i»«f2:f»\n"));
    // A new language drops the search words.
    h.highlighter->setLanguage("c", QString());
    QCOMPARE(render(h.document), QString::fromUtf8("1: «res:int» «kw:if»\n"));
}

void TestHighlighter::emptyMatchingPatternsDoNotStall()
{
    Highlighted words(QString(), true, "axxb\n5");
    words.highlighter->setFindWords(FindRegExp("x*"), FindRegExp("b*"));
    QCOMPARE(render(words.document), QString::fromUtf8("1: a«f1:xx»«f2:b»\n"
                                                       "2: «val:5»\n"));

    // Delimiters that match nothing cover one character each: every
    // character opens or closes a comment.
    Highlighted comments("em", false, "axxb q\nzz");
    QCOMPARE(render(comments.document), QString::fromUtf8("1: «com:axxb q»\n"
                                                          "2: «com:zz»\n"));
}

// The suffix "unknown" is not in the store's list. Comment, number and word rules must all be gone
// after the switch, while quoted literals keep their colour without any definition.
void TestHighlighter::languageWithoutDefinitionDropsOldComments()
{
    Highlighted h("c", false, "/* a */ \"s\" 1");
    QCOMPARE(render(h.document), QString::fromUtf8("1: «com:/* a */» «lit:\"s\"» «val:1»\n"));
    h.highlighter->setLanguage("unknown", QString());
    h.document.setPlainText("/* a */ \"s\" 1 int");
    QCOMPARE(render(h.document), QString::fromUtf8("1: /* a */ «lit:\"s\"» 1 int\n"));
}

// A Makefile previewed after a C file: the file has no suffix and so no
// language, and none of the C file's comments.
void TestHighlighter::fileWithoutSuffixKeepsPreviousComments()
{
    Highlighted h("c", false, "/* a */ 1");
    QCOMPARE(render(h.document), QString::fromUtf8("1: «com:/* a */» «val:1»\n"));
    h.highlighter->setLanguage(QString(), QString());
    h.document.setPlainText("all: /* x */ # y // z\n\t\"s\" 'c'");
    QCOMPARE(render(h.document), QString::fromUtf8("1: all: /* x */ # y // z\n"
                                                   "2: \t«lit:\"s\"» «lit:'c'»\n"));
}

// One highlighter goes from file to file in the preview: the comments and
// literals of a file are those of its own language, whichever was shown
// before it.
void TestHighlighter::commentsFollowTheLanguageShownNow_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rendered");

    QTest::newRow("apostrophe comment after C")
        << "c"
        << "vb"
        << "Dim s = \"a\" ' it's \"q\"\n/* x */ 'it''s"
        << QString::fromUtf8("1: «res:Dim» s = «lit:\"a\"» «com:' it's \"q\"»\n"
                             "2: /* x */ «com:'it''s»\n");
    QTest::newRow("C after apostrophe comment") << "vb"
                                                << "c"
                                                << "a = 'b' // it's\n/* 'x' */ int"
                                                << QString::fromUtf8("1: a = «lit:'b'» «com:// it's»\n"
                                                                     "2: «com:/* 'x' */» «res:int»\n");
    QTest::newRow("C after a language without comments")
        << "em"
        << "c"
        << "/* q */ // z" << QString::fromUtf8("1: «com:/* q */» «com:// z»\n");
}

void TestHighlighter::commentsFollowTheLanguageShownNow()
{
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(QString, text);
    QFETCH(QString, rendered);

    Highlighted h(before, false, text);
    h.highlighter->setLanguage(now, QString());
    h.document.setPlainText(text);
    QCOMPARE(render(h.document), rendered);
    Highlighted fresh(now, false, text);
    QCOMPARE(render(fresh.document), rendered);
}

// The search found these lines with the expression as it stands; the marks
// use the same expression, so each branch of an alternation is marked.
void TestHighlighter::alternationMarksOnlyALiteralBar()
{
    Highlighted h(QString(), true,
                  "::/src/a.c\n"
                  "    3:    5:    memcpy(d, s, n);\n"
                  "    9:    5:    memset(d, 0, n); // mem(cpy|set)(\n"
                  "   12:    1:memmove(d, s, n);");
    const FindOptions regexp{false, false, true};
    h.highlighter->setFindWord(makeFindRegExp("mem(cpy|set)\\(", regexp));
    QCOMPARE(render(h.document),
             QString::fromUtf8("1: «file:::/src/a.c»\n"
                               "2:     «val:3»:    «val:5»:    «f1:memcpy(»d, s, n);\n"
                               "3:     «val:9»:    «val:5»:    «f1:memset(»d, «val:0», n); "
                               "// mem(cpy|set)(\n"
                               "4:    «val:12»:    «val:1»:memmove(d, s, n);\n"));
}

void TestHighlighter::editedDocumentEqualsFreshOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QString>("insert");

    const QString code = "int a; /* one\n"
                         "two\n"
                         "\n"
                         "three */ int b;\n"
                         "/* a\n"
                         "/* b\n"
                         "c */\n"
                         "d */ int c;\n"
                         "int d;";
    QTest::newRow("open a comment above a comment") << code << 0 << 0 << 0 << "/* ";
    QTest::newRow("close the comment early") << code << 1 << 0 << 0 << "*/ ";
    QTest::newRow("remove the opening delimiter") << code << 0 << 7 << 2 << "";
    QTest::newRow("type inside the comment") << code << 1 << 1 << 0 << "x";
    QTest::newRow("remove a nesting level") << code << 5 << 0 << 2 << "";
    QTest::newRow("add a nesting level") << code << 6 << 0 << 0 << "/* ";
    QTest::newRow("fill the empty line") << code << 2 << 0 << 0 << "*/";
    QTest::newRow("split a line inside the comment") << code << 1 << 1 << 0 << "\n\n";
    QTest::newRow("join two lines") << code << 3 << 15 << 1 << "";
    // The line ends inside a comment before the edit and outside after it;
    // the line below must follow.
    QTest::newRow("block state tracks a line that closes two nesting levels")
        << "/* a\n/* b\nc */\nd" << 2 << 4 << 0 << " */";

    // Enter and pastes make blocks that start at the toolkit's default state.
    const QString open = "/* start\n"
                         "foo(); // note */ bar();\n"
                         "after\n"
                         "last */ x;\n"
                         "int y;";
    QTest::newRow("Enter after a line comment inside an open comment") << open << 1 << 15 << 0 << "\n";
    QTest::newRow("paste a close inside an open comment") << open << 2 << 2 << 0 << "\n*/";
    QTest::newRow("paste an opening into plain lines") << code << 8 << 3 << 0 << "\n/* x\ny";
    QTest::newRow("split the opening delimiter") << code << 0 << 8 << 0 << "\n";
    QTest::newRow("split the closing delimiter") << code << 3 << 6 << 0 << "\n";
    QTest::newRow("join a closing line with the line above") << code << 2 << 0 << 1 << "";
    QTest::newRow("join the opening line with the next") << code << 0 << 13 << 1 << "";
    QTest::newRow("paste over lines across a comment end") << code << 1 << 1 << 12 << "x\ny */ z\n";
    QTest::newRow("remove the close of a nested comment") << code << 6 << 2 << 2 << "";
}

void TestHighlighter::lazyHighlightingEqualsAPassFromTheTop_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("grep");
    QTest::addColumn<bool>("background");
    QTest::newRow("preview, in the background") << "c" << false << true;
    QTest::newRow("preview, shown blocks only") << "c" << false << false;
    QTest::newRow("result view") << "" << true << false;
    QTest::newRow("result view with a language's comments") << "c" << true << false;
}

// Lines appended while deferred, highlighted later where shown (in any
// order) or in the background, end up coloured exactly as a pass from the
// first block colours them; until then the lines not asked for stay bare.
void TestHighlighter::lazyHighlightingEqualsAPassFromTheTop()
{
    QFETCH(QString, suffix);
    QFETCH(bool, grep);
    QFETCH(bool, background);

    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        switch (i % 6) {
        case 0:
            lines << QString("::c:/src/file%1.c").arg(i);
            break;
        case 1:
            lines << QString("  %1:    3:int foo = 0x1f; /* opens").arg(i, 5);
            break;
        case 2:
            lines << "  still comment foo \"not a literal\"";
            break;
        case 3:
            lines << "  closes */ return bar(\"foo /* in a literal\");";
            break;
        case 4:
            lines << QString();
            break;
        default:
            lines << "if (x) // bar foo";
            break;
        }
    }
    Highlighted eager(suffix, grep, lines.join('\n'));
    eager.highlighter->setFindWords(word("foo"), word("bar"));

    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    auto *lazy = new Highlighter(&document, settings);
    lazy->setGrepMode(grep);
    lazy->setLazy(true, background);
    lazy->setLanguage(suffix, QString());
    lazy->setFindWords(word("foo"), word("bar"));
    for (int from = 0; from < lines.size(); from += 25) {
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        lazy->setDeferred(true);
        cursor.insertText((from > 0 ? "\n" : "") + lines.mid(from, 25).join('\n'));
        lazy->setDeferred(false);
    }
    QVERIFY(lazy->hasPending());
    QVERIFY(document.findBlockByNumber(31).layout()->formats().isEmpty());

    if (background) {
        QTRY_VERIFY(!lazy->hasPending());
    } else {
        lazy->highlightPending(document.findBlockByNumber(40), document.lastBlock());
        lazy->highlightPending(document.findBlockByNumber(3), document.findBlockByNumber(8));
        lazy->highlightPending(document.firstBlock(), document.lastBlock());
        QVERIFY(!lazy->hasPending());
    }
    QCOMPARE(render(document), render(eager.document));

    // A rule change marks every block again; asked for, they come back the
    // same with the new word.
    eager.highlighter->setFindWord(word("bar"));
    lazy->setFindWord(word("bar"));
    QVERIFY(lazy->hasPending());
    if (background)
        QTRY_VERIFY(!lazy->hasPending());
    else
        lazy->highlightPending(document.firstBlock(), document.lastBlock());
    QCOMPARE(render(document), render(eager.document));
}

// An edit recolours the document step by step, and an error in the state passed from block to
// block would leave stale colours below the edit. A new document with the same text is coloured
// from scratch and serves as the reference.
void TestHighlighter::editedDocumentEqualsFreshOne()
{
    QFETCH(QString, text);
    QFETCH(int, block);
    QFETCH(int, column);
    QFETCH(int, remove);
    QFETCH(QString, insert);

    Highlighted edited("c", false, text);
    QTextCursor cursor(edited.document.findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    // Moving with KeepAnchor selects the characters to remove, and insertText() replaces the
    // selection. With remove at 0 it only inserts; with an empty insert it only deletes.
    cursor.setPosition(cursor.position() + remove, QTextCursor::KeepAnchor);
    cursor.insertText(insert);

    Highlighted fresh("c", false, edited.document.toPlainText());
    QCOMPARE(render(edited.document), render(fresh.document));
    // Highlighting the edited document again changes nothing.
    edited.highlighter->rehighlight();
    QCOMPARE(render(edited.document), render(fresh.document));
}

// Random edits of comment-heavy text, each followed by the comparison with
// the same text highlighted fresh. The seeds make every run the same.
void TestHighlighter::linesBelowAnEditStayInCommentColour_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestHighlighter::linesBelowAnEditStayInCommentColour()
{
    QFETCH(quint32, seed);
    const QStringList pieces = {"\n",   "\n", "/*",   "*/",     "//",     "\"",   "'",       "x",        " ",
                                "int ", "\\", "\n*/", "/* a\n", "\"/*\"", "\n\n", "b */\nc", "// n */ m"};
    QString text = "int a; /* one\n"
                   "two // x */ three\n"
                   "\n"
                   "/* \"s*/\" */ int b; // c /*\n"
                   "d */ e /* f\n"
                   "/* g\n"
                   "h */\n"
                   "i */ int j;\n"
                   "k";
    QRandomGenerator random(seed);
    Highlighted edited("c", false, text);
    QStringList steps;
    for (int step = 0; step < 40; ++step) {
        const int size = edited.document.characterCount() - 1;
        const int at = int(random.bounded(size + 1));
        const int remove = qMin(int(random.bounded(4)), size - at);
        const QString insert
            = random.bounded(4) == 0 ? QString() : pieces.at(int(random.bounded(pieces.size())));
        QTextCursor cursor(&edited.document);
        cursor.setPosition(at);
        cursor.setPosition(at + remove, QTextCursor::KeepAnchor);
        cursor.insertText(insert);
        steps << QStringLiteral("at %1 remove %2 insert \"%3\"").arg(at).arg(remove).arg(insert);

        Highlighted fresh("c", false, edited.document.toPlainText());
        const QString got = render(edited.document);
        const QString want = render(fresh.document);
        if (got != want)
            qInfo().noquote() << steps.join('\n');
        QCOMPARE(got, want);
    }
}

// Rules of one plain word between word boundaries are found word by word
// instead of by their patterns; on random text of word characters (letters,
// digits, underscores, marks, wide letters) and others, the colours are the
// patterns' own.
void TestHighlighter::wholeWordRulesMatchLikeTheirPatterns()
{
    const QStringList pieces = {"foo",
                                "foo_1",
                                "_",
                                "1",
                                QString::fromUtf8("日本"),
                                QString::fromUtf8("é"),
                                QString::fromUtf8("e\u0301"),
                                " ",
                                ".",
                                "-",
                                "\t",
                                QString::fromUtf8("、")};
    const FindRegExp word1("\\bfoo_1\\b");
    const FindRegExp word2(QString::fromUtf8("\\b日本\\b"));
    QRandomGenerator random(11);
    QString text;
    for (int line = 0; line < 300; ++line) {
        for (int i = int(random.bounded(12)); i > 0; --i)
            text += pieces.at(int(random.bounded(pieces.size())));
        text += '\n';
    }
    text.chop(1);

    Highlighted h(QString(), false, text);
    h.highlighter->setFindWords(word1, word2);
    QCOMPARE(h.document.blockCount(), 300);

    QString expected;
    for (QTextBlock block = h.document.begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        QVector<QString> at(line.size());
        for (const auto &rule : {qMakePair(word1, QString("f1")), qMakePair(word2, QString("f2"))}) {
            const QRegularExpression rx(rule.first.pattern(), QRegularExpression::UseUnicodePropertiesOption);
            for (QRegularExpressionMatch m = rx.match(line); m.hasMatch();
                 m = rx.match(line, m.capturedStart() + qMax(1, m.capturedLength()))) {
                for (int k = m.capturedStart(); k < m.capturedEnd(); ++k)
                    at[k] = rule.second;
            }
        }
        expected += QString::number(block.blockNumber() + 1) + QLatin1String(": ");
        for (int i = 0; i < line.size();) {
            int j = i;
            while (j < line.size() && at[j] == at[i])
                ++j;
            const QString run = line.mid(i, j - i);
            expected += at[i].isEmpty() ? run
                                        : QString::fromUtf8("«") + at[i] + ':' + run + QString::fromUtf8("»");
            i = j;
        }
        expected += '\n';
    }
    QVERIFY(expected.contains(QString::fromUtf8("«f1:")) && expected.contains(QString::fromUtf8("«f2:")));
    QCOMPARE(render(h.document), expected);
}

void TestHighlighter::commentScanAgreesWithDirectReading_data()
{
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("C") << "//"
                       << "/\\*"
                       << "\\*/";
    QTest::newRow("apostrophe comments") << "'.*"
                                         << "/\\*"
                                         << "\\*/";
    QTest::newRow("no single-line comments") << ""
                                             << "\\(\\*"
                                             << "\\*\\)";
    QTest::newRow("delimiters that match nothing") << "#"
                                                   << "q*"
                                                   << "z*";
}

// Random short lines of quotes, backslashes and comment markers, asked from
// every position in a shuffled order: the scanner answers what the direct
// reading answers, delimiter lengths included.
void TestHighlighter::commentScanAgreesWithDirectReading()
{
    QFETCH(QString, single);
    QFETCH(QString, start);
    QFETCH(QString, end);

    DirectReading direct;
    direct.single = QRegExp(single);
    direct.start = QRegExp(start);
    direct.end = QRegExp(end);
    direct.commentHasApostrophe = single.contains('\'');
    CommentScanner scanner;
    scanner.setPatterns(&direct.single, &direct.start, &direct.end, direct.commentHasApostrophe);

    const QStringList pieces = {"\"", "\"", "'", "\\", "//", "/*", "*/", "(*", "*)", "x", " ", "#", "q", "z"};
    QRandomGenerator random(7);
    for (int n = 0; n < 3000; ++n) {
        QString line;
        const int count = int(random.bounded(16));
        for (int i = 0; i < count; ++i)
            line += pieces.at(int(random.bounded(pieces.size())));
        QVector<int> froms;
        for (int from = 0; from <= line.size(); ++from)
            froms << from;
        std::shuffle(froms.begin(), froms.end(), random);

        scanner.start(line);
        for (const int from : froms) {
            const QString where = QStringLiteral("line [%1] from %2").arg(line).arg(from);
            QVERIFY2(scanner.singleLineComment(from) == direct.singleLineComment(line, from),
                     qPrintable(where));
            QVERIFY2(scanner.commentStart(from) == direct.delimiter(line, from, direct.start),
                     qPrintable(where));
            QVERIFY2(scanner.startLength() == qMax(1, direct.start.matchedLength()), qPrintable(where));
            QVERIFY2(scanner.commentEnd(from) == direct.delimiter(line, from, direct.end), qPrintable(where));
            QVERIFY2(scanner.endLength() == qMax(1, direct.end.matchedLength()), qPrintable(where));
            for (const QChar quote : {QChar('"'), QChar('\'')}) {
                if (quote == '\'' && direct.commentHasApostrophe)
                    continue;
                QVERIFY2(scanner.closingQuote(quote, from) == DirectReading::closingQuote(line, from, quote),
                         qPrintable(where));
                QVERIFY2(scanner.nextQuote(quote, from) == line.indexOf(quote, from), qPrintable(where));
            }
        }
        scanner.release();
    }
}

void TestHighlighter::shippedDefinitions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cpp") << "cpp"
                         << "#include <x>\n"
                            "int main() { return 0; } // done\n"
                            "/* \"text\" */ auto s = \"/*\";"
                         << QString::fromUtf8("1: «res:#include» <x>\n"
                                              "2: «res:int» main() { «res:return» «val:0»; } «com:// done»\n"
                                              "3: «com:/* \"text\" */» «res:auto» s = «lit:\"/*\"»;\n");
    QTest::newRow("python") << "python"
                            << "def f(x):  # note\n"
                               "    \"\"\"Doc\n"
                               "    more\"\"\"\n"
                               "    return len('#')"
                            << QString::fromUtf8("1: «res:def» f(x):  «com:# note»\n"
                                                 "2:     «com:\"\"\"Doc»\n"
                                                 "3: «com:    more\"\"\"»\n"
                                                 "4:     «res:return» «kw:len»(«lit:'#'»)\n");
    QTest::newRow("sql") << "sql"
                         << "SELECT count(*) from t -- all\n"
                            "Where id = 1;"
                         << QString::fromUtf8("1: «res:SELECT» «kw:count»(*) «res:from» t «com:-- all»\n"
                                              "2: «res:Where» id = «val:1»;\n");
    QTest::newRow("html") << "html"
                          << "<a href=\"x\"><!-- c\n"
                             "--> &amp;</a>"
                          << QString::fromUtf8("1: «res:<a» «kw:href»=«lit:\"x\"»«res:>»«com:<!-- c»\n"
                                               "2: «com:-->» «kw:&amp;»«res:</a>»\n");
    QTest::newRow("shell") << "shell"
                           << "if [ $# -gt 0 ]; then echo \"${a}\" # x\n"
                              "fi"
                           << QString::fromUtf8("1: «res:if» [ «kw:$#» -gt «val:0» ]; «res:then» "
                                                "«kw:echo» «lit:\"${a}\"»«com: # x»\n"
                                                "2: «res:fi»\n");
    QTest::newRow("vb")
        << "vb"
        << "Dim s As String = \"it's\" ' say \"hi\"\n"
           "s = \"'\" & Trim(s)\n"
           "  REM old"
        << QString::fromUtf8("1: «res:Dim» s «res:As» «kw:String» = «lit:\"it's\"» «com:' say \"hi\"»\n"
                             "2: s = «lit:\"'\"» & «kw:Trim»(s)\n"
                             "3: «com:  REM old»\n");
}

void TestHighlighter::shippedDefinitions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString source = qEnvironmentVariable("MORFIND_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("MORFIND_SOURCE_DIR is not set");
    const LanguageList testLanguages = settings.languages;
    settings.languages.folder = source + "/data/list/";
    Highlighted h(QString(), false, QString());
    settings.languages = testLanguages;
    h.highlighter->setLanguage(QString(), name);
    h.document.setPlainText(text);
    QCOMPARE(render(h.document), expected);
}

void TestHighlighter::escapeRegExp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "abc_1"
                           << "abc_1";
    QTest::newRow("every special character") << "()[]{}^.$*+?|"
                                             << "\\(\\)\\[\\]\\{\\}\\^\\.\\$\\*\\+\\?\\|";
    QTest::newRow("backslash left alone") << "a\\d"
                                          << "a\\d";
    QTest::newRow("mixed") << "f(x) = a.b*"
                           << "f\\(x\\) = a\\.b\\*";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHighlighter::escapeRegExp()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The leading :: is needed because this test method has the same name and hides the global
    // function.
    QCOMPARE(::escapeRegExp(text), escaped);
    // The escaped text finds the text itself.
    if (!text.isEmpty() && !text.contains('\\')) {
        // Texts with a backslash are left out, since a\d as a pattern does not find itself. An
        // empty pattern would match at 0. The x in front puts the expected match at 1, so "abc_1"
        // is searched for in "xabc_1".
        QRegExp rx(escaped);
        QVERIFY(rx.isValid());
        QCOMPARE(rx.indexIn("x" + text), 1);
    }
}

// Creates the application object and runs the tests. The moc include below is required because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
