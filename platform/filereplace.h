#ifndef FILEREPLACE_H
#define FILEREPLACE_H

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// Replaces the bytes of one of the user's files so that a crash at any
// moment leaves the file with either all its old or all its new bytes, and
// keeps the old ones in a ".bak" beside the name the caller gave.
//
// A regular file with one link, in a folder this process may write, whose
// owner, group, mode and extended attributes (the ACL among them) a new file
// can be given, is replaced by renaming a completed and synced temporary
// over it: the file then has a new inode. Anything else (a hard link, a file
// owned by another user, a read-only folder, a fifo or device) is written in
// place, the inode kept, after the ".bak" is written and synced. A link is
// followed to its target either way.
//
// Paths are in the system's bytes (NativePath). Main thread (the step hook
// is process-wide).
class FileReplace
{
public:
    enum Result {
        Replaced,
        NotPermitted, // the file may not be written: nothing written, no ".bak" made
        BackupFailed, // the ".bak" could not be made: the file untouched
        WriteFailed,  // the new bytes did not reach the file: it holds its old bytes
        Damaged,      // an in-place write failed and the old bytes could not be put back; the ".bak" has them
    };
    enum Method {
        RenameOver,
        InPlace,
    };

    // What a replace of path writes where; decided from the file as it is
    // now, before anything is written. replace() falls back from RenameOver
    // to InPlace when the temporary cannot be given the file's owner or
    // attributes or cannot be renamed, and says so in method.
    struct Plan
    {
        QByteArray target;          // the file replaced: path with its links followed
        QByteArray backup;          // path + ".bak"; empty: no ".bak" is written
        QByteArray backupTemporary; // the ".bak" is written here and renamed into place
        QByteArray temporary;       // RenameOver: the new bytes are written here first
        Method method = InPlace;
        bool existed = false;
        bool regular = true;
        // RenameOver syncs the folder after the rename; a writer of many
        // files in one folder may clear this and sync the folder once.
        bool syncFolder = true;
    };
    static Plan plan(const QByteArray &path);

    // Replaces plan.target's bytes by bytes. beforeTouching is called once
    // the ".bak" is complete on disk and before the file itself is changed
    // (never when the replace fails before that). attributes: the permission
    // bits an in-place write restores (InvalidFileAttributes: the file's own).
    static Result replace(Plan &plan, const QByteArray &bytes, quint32 attributes,
                          const std::function<void()> &beforeTouching);

    // Called at every step of a replace that a crash could interrupt
    // (each 64 KiB written, each sync, each rename): the crash test kills
    // its child there. Null in the program.
    using StepHook = void (*)();
    static void setStepHook(StepHook hook);
};

#endif
