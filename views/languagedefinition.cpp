/*
 * Parses the text of a .lst file line by line into the definition's fields and lists. Two flags
 * track whether the option and comment sections are open, and a pointer selects the list that
 * receives plain lines. Each section closes at its last key, so key order within it matters.
 */
#include "languagedefinition.h"

namespace {

// A file with CR LF line ends is split at CR LF; a short one (fewer than
// four CR LF pairs) is split at LF, so its lines keep their CR.
QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() < 5)
        lines = text.split(QLatin1Char('\n'));
    return lines;
}

bool takeValue(const QString &line, const QString &key, QString &field)
{
    if (!line.startsWith(key))
        return false;
    field = line.mid(key.size());
    return true;
}

bool isBlank(const QString &line)
{
    // A lone CR left by the LF split counts as space, so such a line adds no list entry.
    for (const QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

void LanguageDefinition::parse(const QString &text)
{
    bool optionOpen = false;
    bool commentOpen = false;
    QStringList *current = nullptr;

    for (const QString &line : splitLines(text)) {
        // Skipped in every section; "singleLine=//" still gets through because it starts with its
        // key.
        if (line.startsWith(QLatin1String("//")))
            continue;
        if (line.contains(QLatin1String("[langoption]"))) {
            optionOpen = true;
            continue;
        }

        if (optionOpen) {
            if (!takeValue(line, QStringLiteral("suffix="), suffix)) {
                bool taken = false;
                for (int i = 0; i < 5 && !taken; ++i) {
                    QString value;
                    if (takeValue(line, QStringLiteral("regexp%1=").arg(i + 1), value)) {
                        regexp[i] = value.replace(QLatin1Char('*'), QLatin1String("\\*"));
                        taken = true;
                    }
                }
                // "splitext=" ends the section, so suffix or regexp lines after it are not read as
                // options.
                if (!taken && takeValue(line, QStringLiteral("splitext="), splitext))
                    optionOpen = false;
            }
        }

        if (line.startsWith(QLatin1String("[comment]"))) {
            commentOpen = true;
            continue;
        }
        if (commentOpen) {
            // The chain stops at the first key that matches; only "multiLineEnd=" makes the whole
            // condition true and closes the section.
            if (!takeValue(line, QStringLiteral("singleLine="), singleLine)
                && !takeValue(line, QStringLiteral("multiLineStart="), multiLineStart)
                && takeValue(line, QStringLiteral("multiLineEnd="), multiLineEnd))
                commentOpen = false;
        }

        // A header only redirects current; the lines after it go to that list until another list
        // header appears.
        if (line.startsWith(QLatin1String("[reserve]")))
            current = &reserve;
        else if (line.startsWith(QLatin1String("[WordReserve]")))
            current = &wordReserve;
        else if (line.startsWith(QLatin1String("[keywords]")))
            current = &keywords;
        else if (line.startsWith(QLatin1String("[WordKeywords]")))
            current = &wordKeywords;
        else if (current && !isBlank(line))
            current->append(line);
    }
}
