// A search run again modally for its hits as values.
#include "valuesearch.h"

#include <QEventLoop>
#include <QObject>
#include <QProgressDialog>

#include <algorithm>

ValueSearch::Outcome ValueSearch::run(SearchRequest request, QWidget *window, const QString &label)
{
    Outcome outcome;
    request.keepMatches = true;
    SearchSession session;
    QEventLoop loop;
    QObject::connect(&session, &SearchSession::finished, &loop, [&](bool wasAborted) {
        outcome.aborted = wasAborted;
        loop.quit();
    });
    if (!session.start(request))
        return outcome;
    outcome.started = true;
    QProgressDialog waiting(label, QObject::tr("中止"), 0, 0, window);
    waiting.setWindowModality(Qt::WindowModal);
    waiting.setMinimumDuration(0);
    QObject::connect(&waiting, &QProgressDialog::canceled, &session, &SearchSession::abort);
    loop.exec();
    waiting.reset();
    session.takeMatches(&outcome.found);
    std::sort(outcome.found.begin(), outcome.found.end(),
              [](const FileMatches &a, const FileMatches &b) { return a.fileLine < b.fileLine; });
    outcome.progress = session.progress();
    outcome.errors = session.errors();
    outcome.warnings = session.warnings();
    return outcome;
}
