#ifndef LANGUAGELIST_H
#define LANGUAGELIST_H

#include <QString>
#include <QStringList>

// Which language definition serves which file suffix, and where the
// definition files lie. A plain value: the window fills it from its
// settings, the highlighters look definitions up with it.
struct LanguageList
{
    QString folder;       // the folder of the ".lst" files, with its trailing "/"
    QStringList names;    // definition names, in the list's order
    QStringList suffixes; // for each name: its suffixes separated by "/"

    // The first name whose "/"-separated suffixes hold suffix exactly
    // (case-sensitive; an empty part serves files without a suffix); empty
    // when none does.
    QString nameForSuffix(const QString &suffix) const;
    // folder + name + ".lst"; the name is used as it stands.
    QString pathFor(const QString &name) const;
};

#endif
