#ifndef WINDOWTEST_H
#define WINDOWTEST_H

// What the window-level tests share: a prompter that answers from a list,
// file helpers, and the result text made comparable.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "mainwindow/prompter.h"

// Answers the window's questions from a list instead of a modal loop and
// records what was asked.
class TestPrompter : public Prompter
{
public:
    QList<QMessageBox::StandardButton> answers; // taken front first
    QStringList asked;
    QList<QMessageBox::Icon> icons;

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        asked << text;
        icons << icon;
        if (answers.isEmpty())
            return defaultButton;
        const QMessageBox::StandardButton answer = answers.takeFirst();
        return (buttons & answer) ? answer : defaultButton;
    }
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The result text with the run time (which varies) replaced and the file
// groups (whose order depends on the worker threads) sorted.
inline QString normalised(const QString &text)
{
    QStringList lines = text.split('\n');
    for (QString &line : lines)
        line.replace(QRegularExpression("^処理時間: .*$"), "処理時間: X");
    QStringList groups;
    int i = 0;
    while (i < lines.size() && lines.at(i).startsWith("::")) {
        QString group = lines.at(i++);
        while (i < lines.size() && lines.at(i).startsWith("  "))
            group += '\n' + lines.at(i++);
        groups << group;
    }
    groups.sort();
    QStringList out = groups;
    out += lines.mid(i);
    return out.join('\n');
}

#endif
