/*
 * Turns the exception in flight into a RunFailure and a RunFailure into Dutch text.
 * failureOfCurrentException rethrows the exception to learn its type and hands kind, message,
 * reason and line to failureOf, which has failureCause pick the cause and then fills in the fields
 * that cause needs. The text functions work from that finished record, so they can run after the
 * catch block has ended. failureOf leaves written, collidingFiles and briefingName empty, and
 * failureCause never yields NameCollision: whoever knows those facts sets them before asking for a
 * sentence.
 */
#include "pages/run_failure.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "pkg_core/korr_paths.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"


namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// suffix() gives what follows the last dot, without the dot, so "week.12.XLSX" is asked about as
// "xlsx". Only the name is judged; the file need not exist.
bool isWorkbook(const QString& file) {
    return spreadsheet::Spreadsheet::isWorkbookExtension(QFileInfo(file).suffix().toLower().toStdString());
}

// .xls: the old binary Excel format, which no loader here takes.
bool isLegacyExcelName(const QString& file) { return QFileInfo(file).suffix().toLower() == QLatin1String("xls"); }

// Free functions have no class to take a translation context from, so it is given by hand;
// translations must be filed under "RunFailure". Without one, translate returns the Dutch source
// text.
QString tr(const char* text) { return QCoreApplication::translate("RunFailure", text); }

// The registry refuses to come up while the user's documents or downloads folder is missing;
// asked again after an error, it tells whether that was the cause.
bool standardFoldersMissing() {
    // Which exception comes out does not matter, only whether one does. This may run while another
    // exception is being handled; the inner one ends here and leaves the outer one as it was.
    try {
        core::KorrPaths::instance();
        return false;
    } catch (...) {
        return true;
    }
}

// The one place where a failure from an exception is put together. The defaults for reason and
// line serve errors that carry neither.
RunFailure failureOf(const QString& file, core::ErrorKind kind, const std::string& message,
                     core::Reason reason = core::Reason::Unspecified, std::int64_t line = 0) {
    RunFailure failure;
    failure.file = file;
    failure.kind = kind;
    failure.message = QString::fromStdString(message);
    failure.reason = reason;
    // The folders are probed for every error, also one with a clear reason, because failureCause
    // lets missing folders win over that reason.
    failure.cause = failureCause(file, reason, kind, standardFoldersMissing());
    // The list can stay empty even with this cause; missingFoldersSentence has a closing text for
    // that.
    if (failure.cause == FailureCause::StandardFoldersMissing)
        for (const std::string& folder : core::KorrPaths::missingUserFolders())
            failure.missingFolders << QString::fromStdString(folder);
    // Only these two causes name a line in their sentence. A refused row 12 while the downloads
    // folder is missing gets the folder cause, and its line stays 0.
    if (failure.cause == FailureCause::InvalidRow || failure.cause == FailureCause::UnclosedQuote) failure.line = line;
    return failure;
}

// Names exactly the folders that are missing and how to make them: nothing is wrong with the
// spreadsheet itself.
QString missingFoldersSentence(const QStringList& missing, const QString& home, const QString& file) {
    const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };
    const auto parent = [](const QString& path) { return native(QFileInfo(path).path()); };
    const QString make = tr("bijvoorbeeld met \"Nieuwe map\" in uw bestandsbeheerder, en probeer het opnieuw.");
    // All arguments go into one arg call, which replaces them in a single pass: a file name that
    // itself holds "%1" is left alone, and %1 and %2 may each occur twice.
    if (missing.size() == 1)
        return tr("De map %1 in %2 ontbreekt. Zonder die map kan geen spreadsheet gelezen worden; aan %3 ligt het "
                  "niet. Maak in %2 een nieuwe map %1 aan, ").arg(name(missing[0]), parent(missing[0]), file) + make;
    // With a shared parent the place is named once: /home/an/Documents and /home/an/Downloads
    // become "Documents en Downloads in /home/an".
    if (missing.size() == 2 && parent(missing[0]) == parent(missing[1]))
        return tr("De mappen %1 en %2 in %3 ontbreken. Zonder die mappen kan geen spreadsheet gelezen worden; aan "
                  "%4 ligt het niet. Maak in %3 de nieuwe mappen %1 en %2 aan, ")
                   .arg(name(missing[0]), name(missing[1]), parent(missing[0]), file) + make;
    // Different parents: short names would not tell where to make the folders, so both full paths
    // are given.
    if (missing.size() == 2)
        return tr("De mappen %1 en %2 ontbreken. Zonder die mappen kan geen spreadsheet gelezen worden; aan %3 "
                  "ligt het niet. Maak beide mappen aan, ").arg(native(missing[0]), native(missing[1]), file) + make;
    // Documents and downloads are there: the fonts folder cannot be made, or the program's own
    // folder is not found.
    return tr("De mappen die dit programma in uw thuismap %1 nodig heeft, ontbreken of kunnen niet aangemaakt "
              "worden. Dat is een probleem van uw mappen, niet van de spreadsheet %2.").arg(native(home), file);
}

}  // namespace

FailureCause failureCause(const QString& file, core::Reason reason, core::ErrorKind kind, bool standardFoldersMissing) {
    // The folders first: without them no file can be read, whatever the error says.
    if (standardFoldersMissing) return FailureCause::StandardFoldersMissing;
    // There is no default, so that a compiler can warn when a new Reason is not handled.
    // Unspecified breaks out to the choice by kind below.
    switch (reason) {
    case core::Reason::InvalidRow: return FailureCause::InvalidRow;
    case core::Reason::IncompleteLastRow: return FailureCause::UnclosedQuote;
    // Here the name decides: "prijzen.xls" becomes LegacyExcel, with advice to save it anew, and
    // "prijzen.pdf" NotASpreadsheet. LegacyExcelWorkbook further down gives LegacyExcel whatever
    // the file is called.
    case core::Reason::UnhandledFormat:
        return isLegacyExcelName(file) ? FailureCause::LegacyExcel : FailureCause::NotASpreadsheet;
    case core::Reason::NotAWorkbook: return FailureCause::NotASpreadsheet;
    case core::Reason::EncryptedWorkbook: return FailureCause::EncryptedWorkbook;
    case core::Reason::LegacyExcelWorkbook: return FailureCause::LegacyExcel;
    case core::Reason::FileNotFound: return FailureCause::FileGone;
    case core::Reason::FileUnreadable: return FailureCause::FileUnreadable;
    case core::Reason::CannotWrite: return FailureCause::FolderNotWritable;
    // The damaged-workbook text also says "te groot", which fits a workbook over a limit. It
    // speaks of a "werkmap", so a csv file over a limit gets the general text instead.
    case core::Reason::LimitExceeded: return isWorkbook(file) ? FailureCause::DamagedWorkbook : FailureCause::Other;
    case core::Reason::MalformedPart: return FailureCause::DamagedWorkbook;
    case core::Reason::DamagedPackage: return FailureCause::IncompleteFile;
    case core::Reason::Unspecified: break;
    }
    // Errors without a reason (a format or index error of a decoder, a folder that cannot be
    // made), told apart by their kind; never by their wording.
    if (kind == core::ErrorKind::Unsupported) return FailureCause::NotASpreadsheet;
    // The disk is asked now, not when the error arose: a file deleted in between counts as gone.
    if (kind == core::ErrorKind::FileSystem)
        return QFileInfo::exists(file) ? FailureCause::FileUnreadable : FailureCause::FileGone;
    // What is left is judged by name alone. Running out of memory on a workbook therefore reads as
    // damaged or too large, and on a csv file as Other.
    if (isWorkbook(file)) return FailureCause::DamagedWorkbook;
    return FailureCause::Other;
}

// Only the causes that lie in folders or in the combination of names are listed. Anything else
// counts as the file's own, Other included, and so would a newly added cause until it is listed
// here.
bool isCauseInFile(FailureCause cause) {
    switch (cause) {
    case FailureCause::FolderNotWritable:
    case FailureCause::StandardFoldersMissing:
    case FailureCause::NameCollision:
        return false;
    default:
        return true;
    }
}

// Each case returns its own sentence; Other breaks out to the general one at the end. home is used
// only for missing folders and folder only for a folder that cannot be written.
QString leadSentence(const RunFailure& failure, const QString& folder, const QString& home) {
    const QString file = QFileInfo(failure.file).fileName();
    switch (failure.cause) {
    case FailureCause::NotASpreadsheet:
        // Two routes lead to this cause. Here the content was refused though the name may look
        // right, so listing the extensions would not help; the second text does list them, for a
        // format that is not taken at all.
        if (failure.kind == core::ErrorKind::Unsupported || failure.reason == core::Reason::NotAWorkbook)
            return tr("%1 is geen werkmap die gelezen kan worden, ook al zegt de naam dat. "
                      "Sla het bestand opnieuw op als xlsx of ods.").arg(file);
        return tr("%1 is geen spreadsheet: alleen xlsx-, xlsm-, ods-, csv- en tsv-bestanden kunnen gelezen worden.")
            .arg(file);
    case FailureCause::LegacyExcel:
        return tr("%1 is in het oude Excel-formaat, dat niet gelezen kan worden. Open het in uw "
                  "spreadsheetprogramma, sla het op als .xlsx en kies dat bestand.").arg(file);
    case FailureCause::EncryptedWorkbook:
        return tr("%1 is beveiligd met een wachtwoord en kan daarom niet gelezen worden. Sla het in uw "
                  "spreadsheetprogramma op zonder wachtwoord en kies het opnieuw.").arg(file);
    case FailureCause::DamagedWorkbook:
        return tr("De werkmap %1 is beschadigd, onvolledig of te groot en kan niet gelezen worden. "
                  "Open de werkmap in uw spreadsheetprogramma en sla hem opnieuw op.").arg(file);
    case FailureCause::IncompleteFile:
        return tr("%1 is beschadigd of onvolledig, bijvoorbeeld doordat het downloaden werd onderbroken. "
                  "Download het opnieuw of vraag een nieuw exemplaar, en kies dan het nieuwe bestand.").arg(file);
    case FailureCause::InvalidRow:
        if (failure.line > 0)
            return tr("In %1 kan regel %2 niet gelezen worden, bijvoorbeeld door een aanhalingsteken midden in "
                      "een cel.").arg(file).arg(failure.line);
        return tr("In %1 staat een regel die niet gelezen kan worden, bijvoorbeeld door een aanhalingsteken "
                  "midden in een cel.").arg(file);
    case FailureCause::UnclosedQuote:
        if (failure.line > 0)
            return tr("In %1 wordt het aanhalingsteken op regel %2 nooit gesloten, zodat het bestand midden "
                      "in een cel eindigt.").arg(file).arg(failure.line);
        return tr("In %1 wordt een aanhalingsteken nooit gesloten, zodat het bestand midden in een cel eindigt.")
            .arg(file);
    case FailureCause::FileGone:
        return tr("Het bestand %1 bestaat niet meer. Is het verplaatst, hernoemd of verwijderd nadat het "
                  "gekozen werd?").arg(file);
    case FailureCause::FileUnreadable:
        return tr("Het bestand %1 kan niet gelezen worden. Controleer of u het mag openen.").arg(file);
    case FailureCause::FolderNotWritable:
        return tr("De briefing van %1 kan niet geschreven worden in de map %2. Kies een andere map, of "
                  "controleer of de map bestaat en of u er mag schrijven.").arg(file, QFileInfo(folder).fileName());
    case FailureCause::StandardFoldersMissing:
        return missingFoldersSentence(failure.missingFolders, home, file);
    // This case reads collidingFiles and briefingName rather than file. Two files give four lines:
    // the lead, both paths and the advice.
    case FailureCause::NameCollision: {
        // Each path on a line of its own: a sentence would break them anywhere.
        QStringList lines{(failure.collidingFiles.size() == 2
                               ? tr("Deze twee bestanden zouden allebei %1 schrijven, zodat de ene "
                                    "briefing de andere zou vervangen:")
                               : tr("Deze bestanden zouden allemaal %1 schrijven, zodat de ene "
                                    "briefing de andere zou vervangen:"))
                              .arg(failure.briefingName)};
        for (const QString& path : failure.collidingFiles) lines << native(path);
        lines << tr("Er is niets geschreven. Geef de bestanden verschillende namen.");
        return lines.join(QLatin1Char('\n'));
    }
    case FailureCause::Other:
        break;
    }
    return tr("Van het bestand %1 kon geen briefing gemaakt worden.").arg(file);
}

QString writtenSentence(const RunFailure& failure) {
    if (failure.written.isEmpty()) return QString();
    QStringList names;
    for (const QString& path : failure.written) names << QFileInfo(path).fileName();
    // The number of names picks the wording and arg then fills whichever was picked, so both texts
    // need exactly one %1.
    return (names.size() == 1 ? tr("De briefing van het bestand ervoor is wel gemaakt: %1.")
                              : tr("De briefingen van de bestanden ervoor zijn wel gemaakt: %1."))
        .arg(names.join(QStringLiteral(", ")));
}

// Not translated: kind and message stay as the library words them, also when the lead sentence is
// in Dutch.
QString technicalText(const RunFailure& failure) { return QLatin1String(core::kindName(failure.kind)) + QStringLiteral(": ") + failure.message; }

QString detailsText(const RunFailure& failure, const QString& folder) {
    // The empty second entry becomes a blank line between the technical text and the paths.
    QStringList lines{technicalText(failure), QString()};
    if (!failure.file.isEmpty()) lines << tr("Bestand: %1").arg(native(failure.file));
    lines << tr("Map voor de briefingen: %1").arg(native(folder));
    return lines.join(QLatin1Char('\n'));
}

RunFailure failureOfCurrentException(const QString& file) {
    try {
        // A bare throw needs an exception being handled; outside a catch block it ends the program
        // through std::terminate.
        throw;
    } catch (const core::Error& e) {
        // The reason and line cross threads as plain values in the failure.
        return failureOf(file, e.kind(), e.message(), e.reason(), e.line());
    } catch (const std::filesystem::filesystem_error& e) {
        // filesystem_error and bad_alloc derive from std::exception, so their handlers must stand
        // before that one or they would never be reached. The FileSystem kind makes failureCause
        // check whether the file still exists.
        return failureOf(file, core::ErrorKind::FileSystem, e.what());
    } catch (const std::bad_alloc&) {
        return failureOf(file, core::ErrorKind::General, "out of memory");
    } catch (const std::exception& e) {
        return failureOf(file, core::ErrorKind::General, e.what());
    } catch (...) {
        // Catches thrown values that are no std::exception, so that the rethrown exception cannot
        // leave this function.
        return failureOf(file, core::ErrorKind::General, "an error of no known type");
    }
}
