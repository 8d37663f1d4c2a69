#ifndef OUTPUTWRITER_H
#define OUTPUTWRITER_H

#include <QByteArray>
#include <QString>

// Lines in UTF-8 to a file descriptor, gathered in a large buffer so that a
// flood of hit lines costs few system calls. Main thread only.
class OutputWriter
{
public:
    explicit OutputWriter(int fd);
    ~OutputWriter();

    void line(const QString &text);
    void flush();
    bool isTerminal() const { return terminal; }
    // False once a write has failed (a closed pipe, a full disk); error()
    // is then the failed write's errno.
    bool ok() const { return good; }
    int error() const { return errorNumber; }

private:
    int fd;
    bool terminal;
    bool good = true;
    int errorNumber = 0;
    QByteArray buffer;
};

#endif
