/*
 * Words the outcome of a run, and of a drop, in Dutch, without keeping any state. A columnRuleFile
 * that is not empty is the sign throughout that a file broke the column rule. columnRuleDetail
 * then gives a bare clause without a full stop, which resultDetails and columnRuleMark set into
 * sentences of their own. resultDetails tells of the run just ended, lastRunSummary and
 * lastRunProblem of the previous one, and unmadeFiles collects as paths the same files that
 * resultDetails names as not made.
 */
#include "pages/run_texts.hpp"

#include <QCoreApplication>
#include <QFileInfo>

#include <string>
#include <vector>

namespace run_texts {
namespace {

// Translations for these texts are looked up under "MyHomePage"; another context would miss them
// and show the source text.
QString tr(const char* text) { return QCoreApplication::translate("MyHomePage", text); }

QString fileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

QString fileNames(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) names << fileName(path);
    return names.join(QStringLiteral(", "));
}

// Starts in lower case and has no closing mark, because resultDetails capitalises it and adds the
// ending.
QString countOfBriefings(std::size_t count) {
    if (count == 0) return tr("geen briefing gemaakt");
    return count == 1 ? tr("1 briefing gemaakt") : tr("%1 briefingen gemaakt").arg(count);
}

}  // namespace

QString countOfFiles(qsizetype count) { return count == 1 ? tr("1 bestand") : tr("%1 bestanden").arg(count); }

QString removeMarkedText(qsizetype count) {
    return count == 1 ? tr("Haal het gemarkeerde bestand uit de lijst")
                      : tr("Haal de %1 gemarkeerde bestanden uit de lijst").arg(count);
}

// Too many columns is tested first and told by the cells that lie outside; otherwise the header
// row explains the count.
QString columnRuleDetail(const briefing::ColumnRuleDetail& rule) {
    const auto named = [](const briefing::NamedCell& cell) {
        return QString::fromStdString(cell.address) + QStringLiteral(" '") + QString::fromStdString(cell.text) +
               QLatin1Char('\'');
    };
    const int wanted = static_cast<int>(briefing::kBriefingColumnCount);
    if (rule.columns > briefing::kBriefingColumnCount) {
        QStringList cells;
        for (const briefing::NamedCell& cell : rule.outside) cells << named(cell);
        if (cells.isEmpty()) return tr("er staat tekst buiten de %1 kolommen").arg(wanted);
        // "meer" joins the list as an entry of its own, so it counts for the plural: one cell and
        // more gives "O7 'zie mail' en meer staan buiten de 14 kolommen".
        if (rule.moreOutside) cells << tr("meer");
        // Commas between all but the last entry, " en " before the last: three cells read "O1 'a',
        // P1 'b' en Q1 'c'".
        const QString list = cells.size() == 1
            ? cells.front()
            : cells.mid(0, cells.size() - 1).join(QStringLiteral(", ")) + tr(" en ") + cells.back();
        return (cells.size() == 1 ? tr("%1 staat buiten de %2 kolommen") : tr("%1 staan buiten de %2 kolommen"))
            .arg(list)
            .arg(wanted);
    }
    if (rule.columns == 0) return tr("het blad is leeg");
    // lastHeader is read only below this line, where the header row has at least one name.
    if (rule.headerNames == 0) return tr("de kopregel heeft geen namen");
    if (rule.headerNames == 1) return tr("de kopregel heeft 1 naam: %1").arg(named(rule.lastHeader));
    return tr("de kopregel heeft %1 namen, de laatste is %2").arg(rule.headerNames).arg(named(rule.lastHeader));
}

// The lines come in a fixed order: the broken rule with the files after it, then what a stop left,
// then the count.
QString resultDetails(const briefing::RunDetails& details) {
    QStringList lines;
    if (!details.columnRuleFile.empty()) {
        // For example "lijst.csv heeft 13 kolommen in plaats van 14: de kopregel heeft 13 namen,
        // de laatste is M1 'Status'."
        lines << tr("%1 heeft %2 kolommen in plaats van %3: %4.")
                     .arg(fileName(details.columnRuleFile))
                     .arg(details.columnCount)
                     .arg(briefing::kBriefingColumnCount)
                     .arg(columnRuleDetail(details.columnRule));
        if (!details.notWritten.empty()) lines << tr("Daarna niet gemaakt: %1.").arg(fileNames(details.notWritten));
    }
    if (details.stopped) lines << tr("Niet gemaakt: %1.").arg(fileNames(details.notDone));
    const QString written = countOfBriefings(details.written.size());
    // Capitalises the first letter: "geen briefing gemaakt" becomes "Geen briefing gemaakt."; a
    // digit stays as it is. With briefings written the line ends in a colon to lead in the folder,
    // so it has to stay last.
    lines << written.left(1).toUpper() + written.mid(1) + (details.written.empty() ? QStringLiteral(".") : tr(" in de map:"));
    return lines.join(QLatin1Char('\n'));
}

QString lastRunSummary(const briefing::RunDetails& details) {
    const std::size_t count = details.written.size();
    const QString briefings = count == 1 ? tr("1 briefing") : tr("%1 briefingen").arg(count);
    // The folder is named, by its last part only, when something was written there; otherwise the
    // summary stops at "geen briefing gemaakt".
    const QString what = count == 0 ? tr("geen briefing gemaakt")
                                    : briefings + tr(" in de map ") + QFileInfo(QString::fromStdString(details.folder)).fileName();
    return (details.stopped ? tr("Vorige keer (gestopt): ") : tr("Vorige keer: ")) + what;
}

QString lastRunProblem(const briefing::RunDetails& details) {
    if (details.columnRuleFile.empty()) return QString();
    return tr("%1 had %2 kolommen").arg(fileName(details.columnRuleFile)).arg(details.columnCount);
}

QString columnRuleMark(const briefing::RunDetails& details) {
    if (details.columnRuleFile.empty()) return QString();
    // Leaves out the file's name, unlike resultDetails, since this marks the file itself.
    return tr("%1 kolommen in plaats van %2: %3.")
        .arg(details.columnCount)
        .arg(briefing::kBriefingColumnCount)
        .arg(columnRuleDetail(details.columnRule));
}

// The file that broke the rule comes first, then those after it, then those a stop left. notDone
// counts only when the run was stopped, as in resultDetails.
QStringList unmadeFiles(const briefing::RunDetails& details) {
    std::vector<std::string> files;
    if (!details.columnRuleFile.empty()) {
        files.push_back(details.columnRuleFile);
        files.insert(files.end(), details.notWritten.begin(), details.notWritten.end());
    }
    if (details.stopped) files.insert(files.end(), details.notDone.begin(), details.notDone.end());
    QStringList paths;
    for (const std::string& file : files) paths << QString::fromStdString(file);
    return paths;
}

QString leftOutNote(const QStringList& leftOut) {
    QStringList legacy, others;
    // The conditional picks the list to append to, so each name lands in exactly one of them, in
    // the order given. ".XLS" counts as legacy too.
    for (const QString& name : leftOut)
        (QFileInfo(name).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ? legacy : others) << name;
    QStringList sentences;
    // Both kinds in one drop give two lines, the files that are no spreadsheet first.
    if (!others.isEmpty()) sentences << tr("Niet toegevoegd, want geen spreadsheet: %1").arg(others.join(QStringLiteral(", ")));
    if (!legacy.isEmpty())
        sentences << (legacy.size() == 1 ? tr("Niet toegevoegd: %1 is in het oude Excel-formaat. Sla het in uw "
                                              "spreadsheetprogramma op als .xlsx.")
                                         : tr("Niet toegevoegd: %1 zijn in het oude Excel-formaat. Sla ze in uw "
                                              "spreadsheetprogramma op als .xlsx."))
                         .arg(legacy.join(QStringLiteral(", ")));
    return sentences.join(QLatin1Char('\n'));
}

}  // namespace run_texts
