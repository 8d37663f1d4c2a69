#ifndef LITERALSET_H
#define LITERALSET_H

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <memory>

// Finds the first of several byte strings in raw file bytes in one pass (the
// Hyperscan library's literal matcher), each either exactly or with its
// ASCII letters compared without case: the byte prefilter of a regular
// expression whose every alternative holds a literal. Without the library
// (or on a processor it does not run on) no set is made and the search
// decodes every block. Immutable after construction and shared by every
// loader thread; each thread scans with a scratch area of its own.
class LiteralSet
{
public:
    struct Needle
    {
        QByteArray bytes;
        bool caseless = false;
    };

    // Whether sets can be made here: the library was built in and runs on
    // this processor.
    static bool available();
    // A set of needles, none empty; null when the library cannot compile
    // them (or is missing).
    static std::unique_ptr<LiteralSet> make(const QVector<Needle> &needles);
    ~LiteralSet();
    LiteralSet(const LiteralSet &) = delete;
    LiteralSet &operator=(const LiteralSet &) = delete;

    // Offset of the first byte of the earliest-ending occurrence at or after
    // from (its line is the line of the first occurrence: no needle holds a
    // line break), or -1. When the library fails to scan, from itself, so
    // that the line is judged rather than lost. Any thread.
    qsizetype find(const char *data, qsizetype size, qsizetype from) const;

private:
    LiteralSet();
    struct Database; // the compiled database (the library's headers stay in the source)
    std::unique_ptr<Database> db;
    QVector<int> lengths; // of each needle, by its id
    quint64 serial = 0;   // tells the thread's scratch which sets it was sized for
};

#endif
