#ifndef DESCRIPTORDEVICE_H
#define DESCRIPTORDEVICE_H

#include <QIODevice>

// A read-only, sequential device over an open descriptor that someone else
// owns and closes. Opening it makes no system call, and each read is one
// read(2) straight into the caller's buffer: the search reads tens of
// thousands of small files, where the checks a QFile makes when it opens
// and every size() it asks for cost as much as the read. One object
// belongs to one thread at a time.
class DescriptorDevice : public QIODevice
{
public:
    DescriptorDevice() = default;

    // Opens the device for reading fd; fd stays open after close().
    bool openDescriptor(int fd);
    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    int fd = -1;
};

#endif
