#include "linewriter.h"

#include <QTextCodec>

#include "engine/searchtypes.h"
#include "engine/textfold.h"

namespace {

// Whether codec writes c alone and reads the bytes back as c (a best-fit
// mapping to a look-alike is not a success).
bool writesExactly(QTextCodec *codec, QChar c)
{
    QTextCodec::ConverterState in(QTextCodec::IgnoreHeader), out(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(&c, 1, &in);
    return in.invalidChars == 0 && codec->toUnicode(bytes.constData(), bytes.size(), &out) == QString(c);
}

} // namespace

LineWriter::LineWriter(QTextCodec *codec, int codeSet)
    : codec(codec)
    , codeSet(codeSet)
{
    // Indexed by LineBreak.
    static const char *const breakText[] = {"\r", "\n", "\r\n"};
    for (int kind = LineBreak::Cr; kind <= LineBreak::CrLf; ++kind)
        breakBytes[kind] = encodeLine(codec, codeSet, QString::fromLatin1(breakText[kind]), nullptr);
}

QByteArray LineWriter::write(const QByteArray &mark, const QStringList &lines,
                             const QVector<qint8> &breaks) const
{
    QByteArray out = mark;
    for (int i = 0; i < lines.size(); ++i) {
        out += encodeLine(codec, codeSet, lines.at(i), nullptr);
        if (i < breaks.size())
            out += breakBytes[breaks.at(i)];
    }
    return out;
}

// The ISO-2022-JP encoder does not return to ASCII at the end of its input,
// but it does before a line break, so a "\n" is encoded along and dropped
// again: every line ends in ASCII, as in a well-formed file.
QString LineWriter::withJisForms(QTextCodec *codec, int codeSet, const QString &line)
{
    const bool jis
        = codeSet == CodeSet::ShiftJis || codeSet == CodeSet::EucJp || codeSet == CodeSet::Iso2022Jp;
    if (!jis || !TextFold::holdsVariant(line))
        return line;
    QString out = line;
    for (QChar &c : out) {
        const QChar partner = TextFold::variantPartner(c);
        if (!partner.isNull() && !writesExactly(codec, c) && writesExactly(codec, partner))
            c = partner;
    }
    return out;
}

QByteArray LineWriter::encodeLine(QTextCodec *codec, int codeSet, const QString &given, int *invalidChars)
{
    const QString line = withJisForms(codec, codeSet, given);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes;
    if (codeSet == CodeSet::Iso2022Jp && !line.isEmpty()) {
        const QString closed = line + QLatin1Char('\n');
        bytes = codec->fromUnicode(closed.constData(), closed.size(), &state);
        bytes.chop(1);
    } else {
        bytes = codec->fromUnicode(line.constData(), line.size(), &state);
    }
    if (invalidChars)
        *invalidChars = state.invalidChars;
    return bytes;
}
