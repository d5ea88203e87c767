/*
 * Keeps one folder path in the settings, written by remember and read by startFolder; both lookups
 * end at the home folder when nothing better exists.
 */
#include "pages/last_folder.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace last_folder {
namespace {

constexpr const char* kKey = "dialog/lastFolder";

}  // namespace

QString startFolder() {
    const QString remembered = QSettings().value(QLatin1String(kKey)).toString();
    // A missing folder is skipped, not erased: it counts again once it is back.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QString writableFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo info(documents);
    if (!documents.isEmpty() && info.isDir() && info.isWritable()) return documents;
    return QDir::homePath();
}

void remember(const QString& chosenFile) {
    // For /data/in/a.xlsx this stores /data/in; a relative path is made absolute, so it still
    // holds at the next start.
    QSettings().setValue(QLatin1String(kKey), QFileInfo(chosenFile).absolutePath());
}

}  // namespace last_folder
