#ifndef LANGUAGEDEFINITION_H
#define LANGUAGEDEFINITION_H

#include <QDateTime>
#include <QString>
#include <QStringList>

// What one ".lst" file says about a kind of source file. The lists hold
// regular expressions; the two whole-word lists are wrapped in "\b" by the
// highlighter. Every field is empty when the file could not be read.
struct LanguageDefinition
{
    QDateTime lastModified; // of the file when it was read; the cache compares it
    QString suffix;
    QString regexp[5]; // "regexp1=" .. "regexp5=", every "*" escaped
    QString splitext;
    QString singleLine;
    QString multiLineStart;
    QString multiLineEnd;
    QStringList reserve;
    QStringList keywords;
    QStringList wordReserve;
    QStringList wordKeywords;

    // Fills the fields from the text of a ".lst" file.
    void parse(const QString &text);
};

#endif
