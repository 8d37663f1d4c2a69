#ifndef LINEMATCHER_H
#define LINEMATCHER_H

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/linematch.h"
#include "engine/textdecoder.h"
#include "platform/wordbreak.h"

#include <memory>

class BlockRegexp;
class ByteFinder;
class LiteralSet;
class LongLineMatch;
class QTextCodec;

// The line matcher of one loader thread: applies keyword 1, keyword 2 and
// keyword 3 to the lines of one file at a time and gives their hits as
// values.
// It owns its regular expressions, which are never shared between threads.
// Lines that cannot hold keyword 1 and lie outside every keyword-2 window
// are skipped without being built; every line it reports, and every line
// number, is the one a line-by-line scan of the decoded text gives. A line
// too long to be held whole is matched in windows that overlap by a fixed
// number of characters (see feedLongPart), judged as the whole line would
// be (LongLineMatch): anchors and word boundaries hold at the line's own
// start and end only, keywords 2 and 3 count anywhere in the line. A match
// longer than the overlap can be missed, and the hit is shown with its
// window's text.
class LineMatcher
{
public:
    struct Config
    {
        QString keyword1, keyword2, keyword3; // keyword1 already wrapped for a whole-word regexp
        bool hasKeyword2 = false, hasKeyword3 = false;
        bool useRegexp = false, wholeWord = false;
        // The TextFold folds the keywords were folded by; each line is
        // folded alike before it is matched, and a hit mapped back to it.
        int folds = 0;
        Qt::CaseSensitivity cs = Qt::CaseSensitive;
        int plusline = 0;
        int tabcolm = 4;
    };

    // The raw bytes a block of decoded text was decoded from, by which the
    // byte offsets of its hit lines are counted: the breaks are counted in
    // units of the form (a CRLF is one).
    struct RawBytes
    {
        const char *data = nullptr;
        qsizetype size = 0;
        TextDecoder::Form form = TextDecoder::Generic;
        qint64 offset = 0; // of data's first byte in the file
        bool atStart = false;
    };

    explicit LineMatcher(const Config &config);
    ~LineMatcher();

    // One file is matched in blocks of whole lines, in file order, between
    // beginFile() and endFile(). Every block but the last ends with a line
    // break; the last holds the text after the file's last break.
    void beginFile();
    // A block of decoded text, prepared by TextDecoder (every break "\n");
    // raw, when given, the bytes it was decoded from.
    void feedText(const QString &text, bool last, const RawBytes *raw = nullptr);
    // A block of raw bytes of a form whose lines can be cut in the bytes
    // (TextDecoder::linesCutInBytes), looking for candidate lines with finder
    // and decoding only those and the lines of keyword-2 windows. atStart:
    // the block begins the file; offset: where its first byte lies in the
    // file (-1: unknown).
    void feedBytes(const char *data, qsizetype size, QTextCodec *codec, const ByteFinder &finder,
                   bool atStart, bool last, qint64 offset);
    // The same with candidate lines found by a set of literals.
    void feedBytes(const char *data, qsizetype size, QTextCodec *codec, const LiteralSet &set, bool atStart,
                   bool last, qint64 offset);
    // The next part of a line too long to be held whole (decoded, prepared,
    // no break in it). Each part is matched together with the end of the
    // part before it (overlap characters), so that a hit across the seam is
    // found; when the line ends, its first hit is reported (or dropped by
    // keyword 3, or kept waiting for keyword 2) with the window that holds it
    // and the display column counted from the line's start. lineEnds: this
    // part is the line's last. offset: of the part's first byte in the file
    // (-1: unknown); the first part's is the line's.
    void feedLongPart(const QString &part, bool lineEnds, qint64 offset = -1);
    // The hits of the file in line order (their file left empty).
    QVector<LineMatch> endFile();

    // Characters of a long line's part matched again with the next part.
    static constexpr int overlap = 65536;

private:
    // The result line's column count after the first n characters of text,
    // from column (0-based): every character above U+007F takes two columns,
    // half-width katakana too (the stored logs count so; the editor's cursor
    // column counts those as one), and a tab runs to the next multiple of
    // tabcolm.
    static qint64 twoPerNonAsciiColumns(qint64 column, const QChar *text, qsizetype n, int tabcolm);
    template <class Source>
    void run(Source &source, bool last);
    template <class Finder>
    void feedRaw(const char *data, qsizetype size, QTextCodec *codec, const Finder &finder, bool atStart,
                 bool last, qint64 offset);
    // The length in bytes of a plain whole word whose ends are judged in
    // the raw bytes of form beside ASCII bytes, or 0 when they are not.
    int wordBytes(TextDecoder::Form form, QTextCodec *codec, const ByteFinder &finder);
    // line as the keywords are matched against it: folded when they are
    // (foldMap then maps it back).
    const QString &foldedLine(const QString &line);
    // A hit of matchLength at pos of a line folded with map, moved to the
    // original's characters.
    int unfoldHit(int pos, const QVector<int> &map);
    // One line in the keyword rules, beginning at start of source (which
    // gives the byte offset of a hit line).
    template <class Source>
    void matchLine(const QString &line, Source &source, qsizetype start);
    // A line whose keywords were looked for: keyword 1 at pos (or -1, its
    // match in matchLength and matchGroups), whether it holds keywords 2
    // and 3 (each looked for only where it counts); column is the display
    // column count before line's first character.
    void settleLine(int pos, const QString &line, qint64 column, bool keyword2, bool keyword3, qint64 offset);
    void forgetLongLine();
    // Where keyword 1 begins in line, or -1; sets matchLength and, for a
    // regular expression with groups, matchGroups.
    int keyword1Pos(const QString &line);
    bool holdsKeyword2(const QString &line);
    bool holdsKeyword3(const QString &line);

public:
    // A keyword's expression as every matcher compiles it: per line (no
    // multi-line anchors), Unicode classes and "\b", the case rule; extra
    // adds options (the block search's multi-line mode).
    static QRegularExpression compile(const QString &pattern, Qt::CaseSensitivity cs,
                                      QRegularExpression::PatternOptions extra = {});
    // The match options for a subject without a lone surrogate.
    static constexpr QRegularExpression::MatchOptions checked
        = QRegularExpression::DontCheckSubjectStringMatchOption;
    // text itself when it holds no lone surrogate, else a copy in scratch
    // with U+FFFD for each (same length, so positions stay), which the
    // expression engine can read without a validity pass over the text.
    static const QString &matchable(const QString &text, QString &scratch);
    // Whether keyword (a plain whole word) holds a "\b" between two
    // characters that are not Japanese: such a keyword is never a word.
    static bool splitsAtWordEdge(const QString &keyword);
    // The text every match of pattern holds, when QString's search under cs
    // finds exactly the places the expression can; else empty.
    static QString textFinderLiteral(const QString &pattern, Qt::CaseSensitivity cs);

private:
    Config cfg;
    QRegularExpression rx1, rx2, rx3;
    bool japaneseWord;  // keyword 1 is a whole-word regexp whose ends WordBreak checks
    bool literalRegexp; // keyword 1 is a regexp without operators, or a whole-word one
    bool plainSplits;   // keyword 1 is a plain whole word that cannot be one word
    // Of a whole-word regexp without operators whose text QString's search
    // finds as the expression would: that text, whose occurrences' ends are
    // checked without the expression (WordBreak::firstWholeLiteral).
    QString wholeLiteral;
    int wordByteLength[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // wordBytes() of each form, -1 before the first
    // Of a regular expression with operators: the text every match holds,
    // searched for in decoded text to find candidate lines; empty if none.
    QString requiredText;
    // Of a regular expression with operators and no such text: the
    // expression over whole blocks, when it keeps its per-line meaning
    // there (BlockRegexp::keepsLineMeaning); else null, and every line is
    // matched.
    std::unique_ptr<BlockRegexp> blockRx;
    WordBreak words; // the whole-word ends of this loader's lines
    QString scratch, blockScratch, foldScratch, foldBlockScratch;
    QVector<int> foldMap, blockMap; // folded positions in the line and the block (TextFold::fold)

    // The file in hand (one loader thread).
    int lineNo = 1; // number of the line the next block begins with
    int hitLineNo = -1;
    int hitPos = -1;
    int hitLength = 0;
    QStringList hitGroups;
    qint64 hitColumn = 0;  // display columns before pending's first character
    qint64 hitOffset = -1; // pending's byte offset in the file
    QString pending;       // keyword-1 line waiting for keyword 2
    QVector<LineMatch> hits;
    // What the last keyword1Pos found.
    int matchLength = 0;
    QStringList matchGroups;
    // The long line in hand: its last overlap characters, the character
    // before them and the display columns before them; whether a window was
    // fed; its first hit, with that hit's window and the columns before it.
    std::unique_ptr<LongLineMatch> longLine; // made at the first long line
    QString longTail;
    QChar longBefore;
    qint64 longColumn = 0;
    qint64 longOffset = -1; // the long line's byte offset in the file
    bool longStarted = false;
    int longHitPos = -1;
    int longHitLength = 0;
    QStringList longHitGroups;
    QString longHit;
    qint64 longHitColumn = 0;
};

#endif
