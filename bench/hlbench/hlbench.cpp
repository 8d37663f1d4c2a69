// Times the syntax highlighter on single lines of about 1 MB, the shape of
// minified sources, with the shipped language definitions:
//   literals     short string literals of both quote kinds and escaped
//                quotes, the line ending in a "/* */" and a "//" comment
//   markers      literals that hold comment markers ("//", "/*", "*/")
//   open-comment a line that opens a "/*" comment at its start and holds
//                literals and a "*/" inside a literal late in the line
//   words        plain code with two search words marked
// Each case highlights the line once while it is set (setPlainText) and
// once more with rehighlight(). Printed, the best of the runs: the time in
// the highlighter's own highlightBlock, the whole rehighlight() (with the
// toolkit's merging of the formats and the new layout) and the whole
// setPlainText (with the first layout of the line).
// Usage: morfind_hlbench [--size-kb N] [--runs N] [--case NAME]
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <cstdio>

#include "views/highlighter.h"
#include "views/viewsettings.h"

namespace {

struct Case
{
    const char *name;
    const char *language;
    QString text;
    QString find1;
    QString find2;
};

QString repeatTo(const QString &chunk, int size)
{
    QString out;
    out.reserve(size + chunk.size());
    while (out.size() < size)
        out += chunk;
    return out;
}

QVector<Case> makeCases(int size)
{
    const QString literals
        = QStringLiteral("var a1=\"xy\",b2='z',c3=f(10,\"s\\\"q\")+0x1F;if(a1&&b2){return \"http:e.com\"}"
                         "g('it''s',\"\",'a\\\\');h(\"-\",42,true);");
    const QString markers = QStringLiteral(
        "var a1=\"x//y\",b2='/*',c3=f(10,\"s\\\"q\")+0x1F;if(a1&&b2){return \"http://e.com/*\"}"
        "g('it''s',\"\",'a\\\\');h(\"*/\",42,true);");
    const QString code
        = QStringLiteral("for(var i=0;i<n;i++){total+=items[i].price*count;}if(total>100)apply(total);");
    QVector<Case> cases;
    cases.append({"literals", "javascript",
                  repeatTo(literals, size) + QStringLiteral(" /* note */ end(); // done"), QString(),
                  QString()});
    cases.append({"markers", "javascript", repeatTo(markers, size), QString(), QString()});
    cases.append({"open-comment", "javascript",
                  QStringLiteral("/* ") + repeatTo(markers, size) + QStringLiteral("\"*/\" x */ var z=1;"),
                  QString(), QString()});
    cases.append(
        {"words", "javascript", repeatTo(code, size), QStringLiteral("total"), QStringLiteral("price")});
    return cases;
}

// Adds up the time spent in the highlighter's own block function.
class TimedHighlighter : public Highlighter
{
public:
    using Highlighter::Highlighter;
    double blockMs = 0;

protected:
    void highlightBlock(const QString &text) override
    {
        QElapsedTimer timer;
        timer.start();
        Highlighter::highlightBlock(text);
        blockMs += timer.nsecsElapsed() / 1e6;
    }
};

struct Figures
{
    double set = 0;
    double rehighlight = 0;
    double highlightBlock = 0;
};

Figures runOnce(const ViewSettings &settings, const Case &c)
{
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    auto *highlighter = new TimedHighlighter(&document, settings);
    highlighter->setLanguage(QString(), QString::fromLatin1(c.language));
    if (!c.find1.isEmpty())
        highlighter->setFindWords(FindRegExp(c.find1), FindRegExp(c.find2));
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    document.setPlainText(c.text);
    figures.set = timer.nsecsElapsed() / 1e6;
    highlighter->blockMs = 0;
    timer.restart();
    highlighter->rehighlight();
    figures.rehighlight = timer.nsecsElapsed() / 1e6;
    figures.highlightBlock = highlighter->blockMs;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int sizeKb = 1024;
    int runs = 3;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--size-kb") && i + 1 < args.size())
            sizeKb = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--case") && i + 1 < args.size())
            only = args.at(++i);
        else {
            std::fprintf(stderr, "usage: morfind_hlbench [--size-kb N] [--runs N] [--case NAME]\n");
            return 2;
        }
    }

    ViewSettings settings;
    settings.languages.folder = QStringLiteral(MORFIND_DATA_DIR "/list/");
    const QColor colours[] = {Qt::white,   Qt::darkGreen, Qt::darkRed, Qt::blue,      Qt::darkBlue,
                              Qt::magenta, Qt::black,     Qt::red,     Qt::darkYellow};
    QColor *fields[]
        = {&settings.background, &settings.comment,  &settings.literal, &settings.keyword, &settings.reserved,
           &settings.value,      &settings.fileName, &settings.find1,   &settings.find2};
    for (int i = 0; i < 9; ++i)
        *fields[i] = colours[i];

    std::printf("%-14s %10s %14s %14s %10s\n", "case", "chars", "highlight ms", "rehighlight ms", "set ms");
    for (const Case &c : makeCases(sizeKb * 1024)) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        Figures best{1e300, 1e300, 1e300};
        for (int r = 0; r < runs; ++r) {
            const Figures f = runOnce(settings, c);
            best.set = qMin(best.set, f.set);
            best.rehighlight = qMin(best.rehighlight, f.rehighlight);
            best.highlightBlock = qMin(best.highlightBlock, f.highlightBlock);
        }
        std::printf("%-14s %10d %14.1f %14.1f %10.1f\n", c.name, int(c.text.size()), best.highlightBlock,
                    best.rehighlight, best.set);
        std::fflush(stdout);
    }
    return 0;
}
