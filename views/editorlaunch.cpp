#include "editorlaunch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/nativepath.h"
#include "platform/processspawn.h"
#include "views/findregexp.h"

#include <cstring>

bool splitPath(const QString &path, QString &folder, QString &name)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A single character would give a start index of -1 below, which lastIndexOf takes as the last
    // character.
    if (p.size() < 2)
        return false;
    // The search starts one before the end so that a trailing slash is passed over: "C:/work/src/"
    // has 12 characters, the search from index 10 finds 7, and the parts are "C:/work/" and "src".
    const int slash = p.lastIndexOf(QLatin1Char('/'), p.size() - 2);
    if (slash < 0)
        return false;
    folder = p.left(slash + 1);
    name = p.mid(slash + 1);
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return true;
}

QStringList expandEditorTemplate(const QString &parameterTemplate, const QString &path, int line, int column,
                                 QList<QByteArray> *native)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    const QByteArray pathBytes = NativePath::toNative(nativePath);
    const QString lineText = QStringLiteral("%1").arg(line);
    const QString columnText = QStringLiteral("%1").arg(column);

    QStringList arguments;
    if (native)
        native->clear();
    const QStringList pieces = QProcess::splitCommand(parameterTemplate);
    for (const QString &piece : pieces) {
        QString argument;
        // The bytes of argument: the text since the last path, encoded as
        // QProcess would, after the bytes up to there.
        QByteArray bytes;
        int encodedUpTo = 0;
        for (int i = 0; i < piece.size(); ++i) {
            const QChar c = piece.at(i);
            const QChar next = i + 1 < piece.size() ? piece.at(i + 1) : QChar();
            if (c == QLatin1Char('%')) {
                if (next == QLatin1Char('f')) {
                    bytes += QFile::encodeName(argument.mid(encodedUpTo)) + pathBytes;
                    argument += nativePath;
                    encodedUpTo = argument.size();
                    ++i;
                    continue;
                }
                if (next == QLatin1Char('l')) {
                    argument += lineText;
                    ++i;
                    continue;
                }
                if (next == QLatin1Char('b') || next == QLatin1Char('c')) {
                    argument += columnText;
                    ++i;
                    continue;
                }
            }
            argument += c;
        }
        arguments << argument;
        if (native)
            *native << bytes + QFile::encodeName(argument.mid(encodedUpTo));
    }
    return arguments;
}

LaunchCommand editorCommand(const QString &editorSetting, const QString &parameterTemplate,
                            const QString &path, int line, int column, const QString &appDir)
{
    LaunchCommand command;
    QString editor = editorSetting;
    if (editor == QLatin1String("moredit.exe"))
        editor = appDir + QStringLiteral("moredit.exe");
    if (editor.isEmpty() || path.isEmpty())
        return command;

    command.program = editor;
    command.arguments = expandEditorTemplate(parameterTemplate, path, line, column, &command.nativeArguments);
    QString name;
    splitPath(editor, command.folder, name);
    return command;
}

LaunchCommand secondInstanceCommand(const QString &appDir, const QString &firstSearchPath,
                                    const QString &selectedText)
{
    LaunchCommand command;
#ifdef Q_OS_WIN
    const QString program = appDir + QStringLiteral("morfind.exe");
#else
    const QString program = appDir + QStringLiteral("morfind");
#endif
    command.program = QDir::toNativeSeparators(program);
    // An empty search path still takes the first place, so the pattern stays the second argument.
    command.arguments << firstSearchPath << escapeRegExp(selectedText);
    QString name;
    splitPath(program, command.folder, name);
    return command;
}

bool startLaunchCommand(const LaunchCommand &command, int *error)
{
    if (error)
        *error = 0;
    if (command.isEmpty())
        return false;
    QList<QByteArray> arguments = command.nativeArguments;
    if (arguments.isEmpty()) {
        for (const QString &argument : command.arguments)
            arguments << QFile::encodeName(argument);
    }
    return ProcessSpawn::startDetached(QFile::encodeName(command.program), arguments, error,
                                       QFile::encodeName(command.folder));
}

QString launchFailureMessage(const LaunchCommand &command, int error)
{
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("?");
    return QCoreApplication::translate("EditorLaunch", "エディタを起動できませんでした: %1 (%2)")
        .arg(command.program, reason);
}

bool startSecondInstance(const QString &appDir, const QString &firstSearchPath, const QString &selectedText)
{
    const LaunchCommand command = secondInstanceCommand(appDir, firstSearchPath, selectedText);
    const bool started = startLaunchCommand(command);
    if (!started)
        qDebug() << "second instance start error" << command.program << command.arguments;
    return started;
}
