#ifndef EDITORLAUNCH_H
#define EDITORLAUNCH_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A program to start with its arguments, each handed over as it stands, and
// the folder it starts in (empty: the window's current folder).
struct LaunchCommand
{
    QString program;
    QStringList arguments; // as text, a file path in its shown form (NativePath)
    // The bytes the program receives: arguments in the local encoding, but a
    // file path as the system's bytes of its name, also when they are not
    // UTF-8. Empty for a command without a file path: arguments are encoded.
    QList<QByteArray> nativeArguments;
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
// path is in shown form (NativePath) and stays so in the text; native, when
// given, receives the same arguments as bytes with the path's own bytes.
QStringList expandEditorTemplate(const QString &parameterTemplate, const QString &path, int line, int column,
                                 QList<QByteArray> *native = nullptr);

// The editor command for a hit at path (shown form): the editor setting
// ("moredit.exe" alone names the sibling editor in appDir) with the expanded
// template, the path handed over as its own bytes. Empty when no editor is
// configured or no hit is known.
LaunchCommand editorCommand(const QString &editorSetting, const QString &parameterTemplate,
                            const QString &path, int line, int column, const QString &appDir);

// This program's own executable in appDir, given the first search path and
// the selected word, escaped as a pattern, as its two arguments.
LaunchCommand secondInstanceCommand(const QString &appDir, const QString &firstSearchPath,
                                    const QString &selectedText);

// Starts the program detached (ProcessSpawn) in the command's folder with
// the command's argument bytes; the window's own current folder stays as it
// is. Returns whether it started; when not, *error (if given) is errno's
// value of the failed start (0 for an empty command).
bool startLaunchCommand(const LaunchCommand &command, int *error = nullptr);

// The status message of an editor that did not start: its program and the
// system's reason, e.g. "エディタを起動できませんでした: /opt/ed (No such file
// or directory)".
QString launchFailureMessage(const LaunchCommand &command, int error);

// Starts a second instance of this program (secondInstanceCommand); a
// failure goes to the debug output only. Returns whether it started.
bool startSecondInstance(const QString &appDir, const QString &firstSearchPath, const QString &selectedText);

#endif
