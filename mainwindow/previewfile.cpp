#include "previewfile.h"

#include <QTextBlock>
#include <QTextDocument>

QString PreviewFile::documentText(const QTextDocument *document)
{
    QString text;
    if (!document)
        return text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}
