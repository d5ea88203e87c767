/*
 * Turns what the check of a chosen file found into the Dutch words the list shows. A CheckResult
 * goes through statusOf, which sorts it into unreadable, wrong number of columns, or ready, and
 * returns a FileStatus with the short text, the problem mark and the tooltip sentence. Clashes
 * between files, a folder that cannot be written and a check still under way get their own status.
 * countLine sums the files up for the line under the list. Nothing is kept between calls.
 */
#include "pages/check_texts.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/run_texts.hpp"

namespace check_texts {
namespace {

// Free functions have no tr() of their own, so this one looks texts up under a fixed context.
// Translations are found by that context name, so changing it here alone would lose them.
QString tr(const char* text) { return QCoreApplication::translate("MyHomePage", text); }

// Dutch digit grouping, "1.204", whatever locale the rest of the program runs in.
QString number(qint64 value) { return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value); }

// Several causes share one wording, since the row has little room; the full sentence comes from
// leadSentence. Causes that are not about the file's content end at the general word at the
// bottom.
QString shortReason(const RunFailure& failure) {
    switch (failure.cause) {
    case FailureCause::DamagedWorkbook:
    case FailureCause::IncompleteFile: return tr("beschadigd");
    case FailureCause::EncryptedWorkbook: return tr("met wachtwoord");
    case FailureCause::InvalidRow:
    case FailureCause::UnclosedQuote:
        // A line of 0 or less counts as unknown: 7 gives "regel 7 onleesbaar", 0 gives "onleesbare
        // regel".
        return failure.line > 0 ? tr("regel %1 onleesbaar").arg(number(failure.line)) : tr("onleesbare regel");
    case FailureCause::NotASpreadsheet: return tr("geen spreadsheet");
    case FailureCause::LegacyExcel: return tr("oud Excel-formaat");
    case FailureCause::FileGone: return tr("bestaat niet meer");
    case FailureCause::FileUnreadable: return tr("niet te openen");
    case FailureCause::StandardFoldersMissing:
        // Only the last part of the path is named, and only when exactly one folder is missing.
        // The size test also guards the index; an empty list gets the plural text.
        return failure.missingFolders.size() == 1
                   ? tr("map %1 ontbreekt").arg(QFileInfo(failure.missingFolders[0]).fileName())
                   : tr("mappen ontbreken");
    case FailureCause::FolderNotWritable:
    case FailureCause::NameCollision:
    case FailureCause::Other: break;
    }
    return tr("onleesbaar");
}

}  // namespace

// The number of rows plays no part: a file with the right columns and no rows is ready too.
bool isReady(const CheckResult& result) {
    return result.read && result.columns == static_cast<qint64>(briefing::kBriefingColumnCount);
}

// The order matters: the counts are used only once read is true, and the rows are told only once
// the columns are right.
FileStatus statusOf(const CheckResult& result, const QString& folder, const QString& home) {
    if (!result.read) return {shortReason(result.failure), true, leadSentence(result.failure, folder, home)};
    const QString columns = tr("%1 kolommen").arg(number(result.columns));
    if (!isReady(result))
        return {columns, true,
                columns + QStringLiteral(": ") + run_texts::columnRuleDetail(result.columnRule) + QStringLiteral(". ") +
                    tr("Er zijn %1 kolommen nodig: bij dit bestand stopt het maken met \"Check of het aantal "
                       "kollommen kloppen!\".").arg(briefing::kBriefingColumnCount)};
    // No rows is told but not marked as a problem. With 14 columns, 1 row gives "14 kolommen · 1
    // rij" and 1204 rows give "14 kolommen · 1.204 rijen".
    const QString rows = result.rows == 0 ? tr("geen rijen")
                       : result.rows == 1 ? tr("1 rij")
                                          : tr("%1 rijen").arg(number(result.rows));
    return {columns + QStringLiteral(" · ") + rows, false, QString()};
}

FileStatus clashStatus(const QString& briefingName, const QString& earlierFile) {
    // Both names go into one arg() call, which fills the places in a single pass, so a file name
    // that itself holds "%1" stays as it is.
    return {tr("zelfde briefing"), true,
            tr("Zou net als %2 het bestand %1 schrijven, zodat de ene briefing de andere vervangt. Haal een "
               "van beide uit de lijst, of geef ze verschillende namen.").arg(briefingName, QFileInfo(earlierFile).fileName())};
}

FileStatus unwritableStatus(const QString& file, const QString& folder, const QString& home) {
    // No run has failed here; the failure is filled in just so that leadSentence can word the
    // tooltip as it does for a real one.
    RunFailure failure;
    failure.file = file;
    failure.cause = FailureCause::FolderNotWritable;
    return {tr("niet te schrijven"), true, leadSentence(failure, folder, home)};
}

FileStatus checkingStatus(int percent) {
    return {percent < 0 ? tr("wordt gecontroleerd…") : tr("wordt gecontroleerd… %1 %").arg(percent), false, QString()};
}

// Expects ready and problems to count different files, together no more than files. Zero files
// must return first, or 0 ready of 0 would pass for "all ready".
QString countLine(int files, int ready, int problems) {
    const QString count = run_texts::countOfFiles(files);
    if (files == 0) return count;
    if (ready == files) {
        if (files == 1) return tr("1 bestand, klaar om te maken");
        if (files == 2) return tr("2 bestanden, allebei klaar om te maken");
        return tr("%1 bestanden, alle klaar om te maken").arg(files);
    }
    if (ready == 0 && problems == 0)
        return files == 1 ? tr("1 bestand, wordt gecontroleerd…") : tr("%1 bestanden, worden gecontroleerd…").arg(files);
    if (problems == files) {
        if (files == 1) return tr("1 bestand met een probleem");
        if (files == 2) return tr("2 bestanden, allebei met een probleem");
        return tr("%1 bestanden, alle met een probleem").arg(files);
    }
    // Only what there is: no "geen klaar".
    QStringList parts;
    if (ready > 0) parts << tr("%1 klaar").arg(ready);
    if (problems > 0) parts << tr("%1 met een probleem").arg(problems);
    // What is neither ready nor a problem is still being checked. With 5 files, 2 ready and 1
    // problem, 2 are left, and all three parts follow the count.
    const int checking = files - ready - problems;
    if (checking > 0) parts << (checking == 1 ? tr("1 wordt nog gecontroleerd") : tr("%1 worden nog gecontroleerd").arg(checking));
    return count + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

}  // namespace check_texts
