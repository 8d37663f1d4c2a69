#include "commentsyntax.h"

#include "commentscanner.h"
#include "languagedefinition.h"

namespace {

QRegExp delimiter(const QString &pattern)
{
    return pattern.isEmpty() ? QRegExp() : QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace

void CommentSyntax::clear()
{
    single = QRegExp();
    apostrophe = false;
    multiStart = QRegExp();
    multiEnd = QRegExp();
    multiLine = false;
}

void CommentSyntax::set(const LanguageDefinition &definition)
{
    single = delimiter(definition.singleLine);
    apostrophe = definition.singleLine.contains(QLatin1Char('\''));
    multiLine = !definition.multiLineStart.isEmpty() && !definition.multiLineEnd.isEmpty();
    multiStart = multiLine ? delimiter(definition.multiLineStart) : QRegExp();
    multiEnd = multiLine ? delimiter(definition.multiLineEnd) : QRegExp();
}

void CommentSyntax::attach(CommentScanner &scanner) const
{
    scanner.setPatterns(&single, &multiStart, &multiEnd, apostrophe);
}
