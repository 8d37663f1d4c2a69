#ifndef KEYWORDPREFILTER_H
#define KEYWORDPREFILTER_H

#include <QString>

#include <memory>

#include "engine/bytefinder.h"
#include "engine/textdecoder.h"

// The raw-byte test that lets a loader skip text that cannot hold keyword 1.
// From the literal that every keyword-1 match contains, it takes the longest
// run of characters that have exactly one byte form in the file's encoding
// and that no character outside their own ASCII case pair can match, and
// encodes that run: a line whose bytes lack the run cannot hold a match.
// A byte match is only a candidate, confirmed on the decoded line. Built by
// the engine thread when a search starts; read-only afterwards.
class KeywordPrefilter
{
public:
    KeywordPrefilter(const QString &literal, Qt::CaseSensitivity cs);

    // The literal that every match of keyword 1 contains, or an empty
    // string when none is known (a regular expression with operators).
    static QString requiredLiteral(const QString &keyword1, bool useRegexp);
    // True when a regular expression has no operator, so that it matches
    // exactly its own text.
    static bool isPlainPattern(const QString &pattern);

    // No line can hold the literal: it contains a line break.
    bool never() const { return impossible; }
    // The search for bytes of the given form, or null when that form's
    // bytes cannot be searched safely for this literal.
    const ByteFinder *finder(TextDecoder::Form form) const;

private:
    bool impossible = false;
    std::unique_ptr<ByteFinder> finders[8];
};

#endif
