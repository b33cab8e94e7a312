#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

// Real faults of a real file system, for tests that must meet the fault itself. Each needs root
// (mount, chattr); the tests skip, saying so, where that is missing.
namespace file_faults {

inline bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// A small file system of its own, mounted at `folder` (created when missing); fill() takes
// every free byte of it, free() gives them back.
class SmallDisk {
public:
    SmallDisk(int kilobytes, QString folder) : _path(std::move(folder)) {
        _mounted = QDir().mkpath(_path) &&
                   run(QStringLiteral("mount"),
                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), _path});
    }
    ~SmallDisk() {
        if (_mounted) run(QStringLiteral("umount"), {QStringLiteral("-l"), _path});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return _mounted; }
    QString path() const { return _path; }

    void fill() {
        QFile filler(filler_path());
        if (!filler.open(QIODevice::Append)) return;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last partial block too, so not a single byte stays free.
        while (filler.write(QByteArray(1, '\0')) == 1 && filler.flush()) {
        }
    }
    void free() { QFile::remove(filler_path()); }

private:
    QString filler_path() const { return _path + QStringLiteral("/.filler"); }

    QString _path;
    bool _mounted = false;
};

// A file the system refuses to change, even for root, until the object ends.
class ImmutableFile {
public:
    explicit ImmutableFile(QString path) : _path(std::move(path)) {
        _set = run(QStringLiteral("chattr"), {QStringLiteral("+i"), _path});
    }
    ~ImmutableFile() {
        if (_set) run(QStringLiteral("chattr"), {QStringLiteral("-i"), _path});
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool set() const { return _set; }

private:
    QString _path;
    bool _set = false;
};

}  // namespace file_faults
