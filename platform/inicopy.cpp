#include "inicopy.h"

#include <QFileInfo>

IniCopy::IniCopy(const QString &path)
    : file(path)
{
    readStatus = OwnFileRead::readAll(path, &original);
    const QString name = QFileInfo(path).fileName();
    if (scratch.isValid() && OwnFileRead::saveFile(scratch.filePath(name), original))
        copy = scratch.filePath(name);
}

bool IniCopy::commit()
{
    if (copy.isEmpty() || readStatus == OwnFileRead::Refused)
        return false;
    QByteArray written;
    if (OwnFileRead::readAll(copy, &written) != OwnFileRead::Read)
        return false;
    if (written == original)
        return true;
    if (!OwnFileRead::saveFile(file, written))
        return false;
    original = written;
    return true;
}
