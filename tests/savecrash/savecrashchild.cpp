// Saves a file as the preview does and kills itself at a given step of the
// save: savecrash_child <file> <data folder> <new text file> <step>. Step 0
// runs the save to its end and prints how many steps it took. Exit 0: saved;
// 3: the save failed; 2: wrong arguments.
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

#include "engine/scansettings.h"
#include "platform/filereplace.h"
#include "textfile/savejournal.h"
#include "textfile/textfile.h"

namespace {

int killAt = 0;
int steps = 0;

void onStep()
{
    if (++steps == killAt)
        ::raise(SIGKILL);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    QFile newText(args.at(3));
    if (!newText.open(QIODevice::ReadOnly))
        return 2;
    const QString text = QString::fromUtf8(newText.readAll());
    killAt = args.at(4).toInt();

    TextFileState state = TextFile::load(args.at(1), ScanSettings());
    SaveJournal journal(args.at(2));
    FileReplace::setStepHook(onStep);
    QString error;
    const TextFile::SaveResult result = TextFile::save(state, text, &error, &journal);
    std::printf("%d\n", steps);
    return result == TextFile::Saved ? 0 : 3;
}
