/*
 * Decides which paths count as spreadsheets and builds the dialog filters, both from the library's
 * own list of extensions, so the dialog and the check cannot drift apart. The path functions keep
 * the order they are given and work on the text of the paths, without touching the disk.
 */
#include "pages/spreadsheet_files.hpp"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <iostream>
#include <string>

#include "pkg_core/file_extension.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace spreadsheet_files {
namespace {

QStringList supportedExtensions() {
    QStringList extensions;
    for (const std::string& extension : spreadsheet::Spreadsheet::getSupportedFileExtensions())
        extensions << QString::fromStdString(extension);
    return extensions;
}

QString fileReference(const QString& path) { return QStringLiteral("File: '") + path + QLatin1Char('\''); }

}  // namespace

QString filterLabel() {
    return QStringLiteral("Spreadsheets (") + supportedExtensions().join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Lower-case globs come first, then upper-case ones. A dialog that matches case still hides
// "Lijst.Xlsx" here, though isSupported accepts it; the second filter shows it.
QString dialogFilter() {
    QStringList globs;
    const QStringList extensions = supportedExtensions();
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension;
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension.toUpper();
    // The dialog reads the last parenthesised group as the globs, so the label keeps its own.
    // Every file can be shown too: a file of another kind (an old .xls) can then be picked and
    // the user told what to do with it.
    return filterLabel() + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QStringLiteral(");;") +
           allFilesFilter();
}

QString allFilesFilter() { return QObject::tr("Alle bestanden (*)");
}

bool isSupported(const QString& path) {
    const std::string extension(core::FileExtension::extensionOf(path.toStdString()));
    // Only the path's extension is lowered, so this relies on the library listing its extensions
    // in lower case.
    return supportedExtensions().contains(QString::fromStdString(extension).toLower());
}

QStringList supportedOnly(const QStringList& paths, QStringList* leftOut) {
    QStringList supported;
    for (const QString& path : paths) {
        // Names are appended to leftOut without clearing it first; pass nullptr when they are not
        // wanted.
        if (isSupported(path)) supported << path;
        else if (leftOut != nullptr) leftOut->append(QFileInfo(path).fileName());
    }
    return supported;
}

QStringList withoutRepeats(const QStringList& paths) {
    QStringList kept, seen;
    for (const QString& path : paths) {
        // Paths are compared in cleaned form but kept as given: "/a/./b.csv" after "/a/b.csv" is
        // dropped. Links are not followed, so two links to one file both stay.
        if (seen.contains(QDir::cleanPath(path))) continue;
        seen << QDir::cleanPath(path);
        kept << path;
    }
    return kept;
}

void printList(const QStringList& paths) {
    QStringList references;
    for (const QString& path : paths) references << fileReference(path);
    // An empty list prints "[]". std::endl flushes, so the line appears at once even when the
    // output is piped.
    std::cout << (QLatin1Char('[') + references.join(QStringLiteral(", ")) + QLatin1Char(']')).toStdString()
              << std::endl;
}

}  // namespace spreadsheet_files
