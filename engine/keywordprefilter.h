#ifndef KEYWORDPREFILTER_H
#define KEYWORDPREFILTER_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <mutex>

#include "engine/bytefinder.h"
#include "engine/literalset.h"
#include "engine/textdecoder.h"

// The raw-byte test that lets a loader skip text that cannot hold keyword 1.
// From the literal that every keyword-1 match contains, it takes the longest
// run of characters that have exactly one byte form in the file's encoding
// and that no character outside their own ASCII case pair can match, and
// encodes that run: a line whose bytes lack the run cannot hold a match.
// A byte match is only a candidate, confirmed on the decoded line. Made by
// the engine thread when a search starts; each form's finder is built once,
// by the first thread that asks for it, and read-only afterwards.
class KeywordPrefilter
{
public:
    KeywordPrefilter(const QString &literal, Qt::CaseSensitivity cs);

    // The literal that every match of keyword 1 contains, or an empty
    // string when none is known (a regular expression with operators).
    static QString requiredLiteral(const QString &keyword1, bool useRegexp);
    // A text that every match of a regular expression with operators
    // contains, or an empty string: the longest run of plain characters
    // outside groups that no quantifier makes optional, when the pattern
    // has no alternative, no inline option and no quoted text (when unsure,
    // none: a wrong literal would lose hits).
    static QString regexpLiteral(const QString &pattern);
    // The literals of the alternatives of a regular expression with
    // operators, one per alternative at its top level (or inside one group
    // that is the whole pattern, or a whole-word form), each the text every
    // match of its alternative contains; empty when there are fewer than
    // two alternatives or one of them has no such text.
    static QStringList alternativeLiterals(const QString &pattern);
    // True when a regular expression has no operator, so that it matches
    // exactly its own text.
    static bool isPlainPattern(const QString &pattern);
    // The position of the "]" that closes the character class opened at i
    // of a regular expression, or -1: a "]" right after the opening (or
    // after "^") is a member, and so are escapes and POSIX classes.
    static int classEnd(const QString &pattern, int i);

    // No line can hold the literal: it contains a line break.
    bool never() const { return impossible; }
    // The search for bytes of the given form, or null when that form's
    // bytes cannot be searched safely for this literal. Any thread.
    const ByteFinder *finder(TextDecoder::Form form) const;
    // Builds the finder of every form ahead of its first use. Any thread.
    void prepareAll() const;

    // Without a literal: the texts of which every match holds one
    // (alternativeLiterals, as folded), searched for at once. Called by the
    // engine thread before the search starts; kept only where a literal set
    // can be made.
    void setAlternatives(const QStringList &literals);
    // The search for those texts' bytes in a form, or null when there is
    // none or a text has no safe bytes in it. Any thread.
    const LiteralSet *literalSet(TextDecoder::Form form) const;

private:
    void build(TextDecoder::Form form) const;
    void buildSet(TextDecoder::Form form) const;

    bool impossible = false;
    Qt::CaseSensitivity cs;
    QVector<uint> chars;                            // the literal's code points
    mutable std::once_flag built[8];                // one per form
    mutable std::unique_ptr<ByteFinder> finders[8]; // written once under built[form]
    QVector<QVector<uint>> alternatives;            // the code points of each alternative's text
    mutable std::once_flag setBuilt[8];             // one per form
    mutable std::unique_ptr<LiteralSet> sets[8];    // written once under setBuilt[form]
};

#endif
