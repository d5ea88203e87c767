#pragma once
// Which files the page takes, how the open-files dialog names them, and how a chosen list is
// told on the console.
#include <QString>
#include <QStringList>

namespace spreadsheet_files {

// "Spreadsheets (xlsx, xlsm, ods, csv, tsv)" from the library's supported extensions.
QString filterLabel();
// The label followed by the globs, upper-case ones too: some platform dialogs match case.
QString dialogFilter();
// The dialog's second filter, which shows every file.
QString allFilesFilter();
// True for a path whose extension the library takes, compared without regard to case.
bool isSupported(const QString& path);
// The supported paths in order; the names of the others go to leftOut.
QStringList supportedOnly(const QStringList& paths, QStringList* leftOut);
// The list without a file chosen twice, in the order first chosen.
QStringList withoutRepeats(const QStringList& paths);
// The list's text form, "[File: '/a.csv', File: '/b.csv']", as one console line.
void printList(const QStringList& paths);

}  // namespace spreadsheet_files
