#ifndef LANGUAGECONFIG_H
#define LANGUAGECONFIG_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct LanguageDefinition;

// Finds and caches the language definitions of the "list" folder. One object
// for the process; main thread only (the two views' highlighters), no lock.
class LanguageConfig : public QObject
{
    Q_OBJECT

public:
    static LanguageConfig &instance();

    // The definition for name, or for the name the language list gives for
    // suffix when name is empty; null when there is none or no file. A file
    // modified since it was read is read again, which deletes the earlier
    // definition: a pointer stays valid until then.
    LanguageDefinition *definitionFor(const QString &suffix, const QString &name);

    // The first language list entry whose "/"-separated suffixes hold suffix
    // exactly (case-sensitive); empty when none does.
    QString nameForSuffix(const QString &suffix) const;

    // Reads list/<name>.lst and appends it; a file that does not open gives
    // an empty definition. Always true.
    bool load(const QString &name);

    ~LanguageConfig() override;

private:
    LanguageConfig() = default;
    static QString pathFor(const QString &name);

    QStringList names;                       // in reading order
    QList<LanguageDefinition *> definitions; // owned; same index as names
};

#endif
