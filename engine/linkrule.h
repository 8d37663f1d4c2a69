#ifndef LINKRULE_H
#define LINKRULE_H

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

// Which links to folders a search follows, decided by the tree alone, never
// by which walker came first. The walk goes in rounds: the search paths are
// walked without following any link, and the links met are only noted; when
// a round's walk has ended, its links are decided and the ones followed are
// the next round. A link is not followed when its target lies inside a
// folder searched already (a search path, or the target of a link followed
// in an earlier round): that folder is searched under its own name. Of the
// other links, one whose target lies inside another's target of the same
// round is not followed either, and of the links to one target only the one
// with the smallest path is. Folders are told apart by device and inode, and
// "inside" is read from the target's real parents (its ".." up to the
// system's root), so it holds for paths of any length and needs no names.
//
// Memory: the identities of the folders searched under their own names (the
// search paths and one per link followed), and the links of one round.
class LinkRule
{
public:
    // What a round's end decided, each list sorted.
    struct Round
    {
        QStringList follow;      // the links to walk next, each ending with "/"
        QStringList notFollowed; // the links not followed
    };

    // Engine thread, before the search's walk starts.
    void reset();
    // Walker thread: a folder searched under its own name (a search path,
    // shown form). Every one is given before the first round ends.
    void addRoot(const QString &dir);
    // Pool threads: a link to a folder met in the walk (shown path ending
    // with "/"), with the identity of the folder it reaches.
    void defer(const QString &link, quint64 device, quint64 inode);
    // Walker thread, while no folder is queued or being listed: decides the
    // links noted since the last call.
    Round nextRound();

private:
    using Id = QPair<quint64, quint64>;
    struct Link
    {
        QString path;
        QVector<Id> chain; // the target, then its real parents up to the root
    };
    static QVector<Id> chainOf(const QString &link, const Id &target);

    std::mutex mutex;  // guards both fields
    QSet<Id> searched; // folders searched under their own names
    QVector<Link> pending;
};

#endif
