#ifndef DIRANCESTOR_H
#define DIRANCESTOR_H

#include <QtGlobal>

#include <memory>

// One folder on the path being walked, by device and inode, linked to the
// folder above it. The walk skips a folder that is already one of its own
// ancestors, so a link back up the tree ends instead of looping for ever.
// Immutable once built: chains are shared between threads.
class DirAncestor
{
public:
    using Ptr = std::shared_ptr<const DirAncestor>;

    DirAncestor(quint64 device, quint64 inode, Ptr parent)
        : device(device)
        , inode(inode)
        , parent(std::move(parent))
    {
    }

    // True when a folder with this identity is in the chain.
    static bool contains(const Ptr &chain, quint64 device, quint64 inode)
    {
        for (const DirAncestor *a = chain.get(); a; a = a->parent.get())
            if (a->device == device && a->inode == inode)
                return true;
        return false;
    }

    const quint64 device;
    const quint64 inode;
    const Ptr parent;
};

#endif
