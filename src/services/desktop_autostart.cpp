/*
 * Builds and writes, or removes, a freedesktop autostart entry for the running executable. The
 * Exec value is built in three layers: the path quoted as one argument, percent signs doubled,
 * then the desktop-entry string escapes. autostart_desktop_entry places that value into a fixed
 * entry, and write_entry saves it through QSaveFile. Every failure is turned into
 * std::runtime_error by fail.
 */
#include "services/desktop_autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

#include "common/text.h"

namespace {

// The message reads "<what> <path>: <reason>", converted to UTF-8.
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw std::runtime_error(to_utf8(QStringLiteral("%1 %2: %3").arg(what, path, reason)));
}

// Inside a quoted Exec argument these four characters need a backslash before them.
QString quoted_exec_argument(const QString& argument) {
    QString escaped;
    // The two extra characters are for the surrounding quotes.
    escaped.reserve(argument.size() + 2);
    for (const QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\') {
            escaped += u'\\';
        }
        escaped += character;
    }
    // For example, /opt/a"b becomes "/opt/a\"b".
    return u'"' + escaped + u'"';
}

// The escapes every desktop-entry string value goes through before Exec is split. The
// backslash goes first, so the escapes added after it stay single.
QString escaped_string_value(QString value) {
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\t', QStringLiteral("\\t"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

void write_entry(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot create folder"), folder, QStringLiteral("mkpath failed"));
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit(), so a failure
    // leaves any old entry untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot open autostart entry"), path, file.errorString());
    }
    const QByteArray content =
        autostart_desktop_entry(QCoreApplication::applicationFilePath()).toUtf8();
    // A short write and a failed commit are both treated as failures.
    if (file.write(content) != content.size() || !file.commit()) {
        fail(QStringLiteral("Cannot write autostart entry"), path, file.errorString());
    }
}

void remove_entry(const QString& path) {
    QFile file(path);
    // A file that is not there counts as removed and raises nothing.
    if (file.exists() && !file.remove()) {
        fail(QStringLiteral("Cannot remove autostart entry"), path, file.errorString());
    }
}

}  // namespace

QString autostart_desktop_file() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + AUTOSTART_FILE_NAME;
}

QString desktop_exec_value(const QString& program) {
    QString exec = quoted_exec_argument(program);
    // Percent signs are doubled after quoting because % introduces field codes in Exec. For
    // example, /a%b becomes "/a%%b".
    exec.replace(u'%', QStringLiteral("%%"));
    // The backslashes added by quoting are doubled again here. For example, "a\$b" is written to
    // the file as "a\\$b".
    return escaped_string_value(exec);
}

QString autostart_desktop_entry(const QString& program) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Pinvora\n"
               "Exec=%1\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(desktop_exec_value(program));
}

void write_desktop_autostart(bool enabled) {
    const QString path = autostart_desktop_file();
    if (enabled) {
        write_entry(path);
    } else {
        remove_entry(path);
    }
}
