#ifndef LANGUAGECONFIG_H
#define LANGUAGECONFIG_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct LanguageDefinition;
struct LanguageList;

// Reads and caches the language definition files. One object for the
// process; main thread only (the two views' highlighters), no lock.
class LanguageConfig : public QObject
{
    Q_OBJECT

public:
    static LanguageConfig &instance();

    // The definition for name, or for the name the language list gives for
    // suffix when name is empty; null when there is none or no file. A file
    // modified since it was read is read again, which deletes the earlier
    // definition: a pointer stays valid until then.
    LanguageDefinition *definitionFor(const LanguageList &languages, const QString &suffix,
                                      const QString &name);

    // Reads the definition file at path and appends it; a file that does
    // not open gives an empty definition. Always true.
    bool load(const QString &path);

    ~LanguageConfig() override;

private:
    LanguageConfig() = default;

    // Cached by file path, so that two folders' definitions of one name
    // never answer for each other.
    QStringList paths;                       // in reading order
    QList<LanguageDefinition *> definitions; // owned; same index as paths
};

#endif
