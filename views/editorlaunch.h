#ifndef EDITORLAUNCH_H
#define EDITORLAUNCH_H

#include <QString>
#include <QStringList>

// A program to start with its arguments, each handed over as it stands, and
// the folder that becomes the current directory first (empty: keep it).
struct LaunchCommand {
    QString program;
    QStringList arguments;
    QString folder;

    bool isEmpty() const { return program.isEmpty(); }
};

// Splits a path (backslashes count as "/") into its folder, with the
// trailing "/", and its last component without a trailing "/". Returns
// false and leaves both outputs unchanged when no "/" stands before the
// last character.
bool splitPath(const QString &path, QString &folder, QString &name);

// Splits the editor's parameter template into arguments (blanks separate,
// double quotes group) and then replaces the macros inside each argument:
// "%f" by the file path in native separators, "%l" by the line, "%b" and
// "%c" by the column. Replaced text is not scanned again, so a path holding
// "%l" stays intact, and every path stays one argument whatever it holds.
QStringList expandEditorTemplate(const QString &parameterTemplate, const QString &path, int line,
                                 int column);

// The editor command for a hit: the editor setting ("moredit.exe" alone
// names the sibling editor in appDir) with the expanded template. Empty when
// no editor is configured or no hit is known.
LaunchCommand editorCommand(const QString &editorSetting, const QString &parameterTemplate,
                            const QString &path, int line, int column, const QString &appDir);

// This program's own executable in appDir, given the first search path and
// the selected word, escaped as a pattern, as its two arguments.
LaunchCommand secondInstanceCommand(const QString &appDir, const QString &firstSearchPath,
                                    const QString &selectedText);

// Makes the command's folder the current directory (it stays so) and starts
// the program detached. Returns whether it started.
bool startLaunchCommand(const LaunchCommand &command);

// Starts a second instance of this program (secondInstanceCommand); a
// failure goes to the debug output only. Returns whether it started.
bool startSecondInstance(const QString &appDir, const QString &firstSearchPath,
                         const QString &selectedText);

#endif
