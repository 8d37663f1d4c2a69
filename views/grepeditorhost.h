#ifndef GREPEDITORHOST_H
#define GREPEDITORHOST_H

#include <QString>

// What a text view asks of the window it sits in. The main window implements
// it; a view whose parent is anything else finds no host and skips the calls.
class GrepEditorHost
{
public:
    virtual ~GrepEditorHost() = default;
    virtual void setKeyword1Text(const QString &text) = 0;
    virtual void setKeyword2Text(const QString &text) = 0;
    virtual void refreshFindMarks() = 0;
    // The first line of the search path field: the first argument of a second instance.
    virtual QString firstSearchPath() const = 0;
};

#endif
