#pragma once
// The page's texts about a run and about dropped files, built from what was done.
#include <QString>
#include <QStringList>

#include "handlers/spreadsheet_handler.hpp"

namespace run_texts {

// "1 bestand", "3 bestanden".
QString countOfFiles(qsizetype count);
// "Haal het gemarkeerde bestand uit de lijst", "Haal de 3 gemarkeerde bestanden uit de lijst".
QString removeMarkedText(qsizetype count);
// Which cells break the column rule: "O7 'zie mail' staat buiten de 14 kolommen", "de kop heeft
// 13 namen, de laatste is M1 'Status'".
QString columnRuleDetail(const briefing::ColumnRuleDetail& rule);
// The result's details, under the fixed result text.
QString resultDetails(const briefing::RunDetails& details);
// The last run, kept in the choose section after the result has gone: what was written where,
// and, on a line of its own so that each is shortened on its own, what went wrong.
QString lastRunSummary(const briefing::RunDetails& details);
QString lastRunProblem(const briefing::RunDetails& details);
// The chosen files the run did not make: the one that broke the column rule and those after it,
// or those a stop left.
QStringList unmadeFiles(const briefing::RunDetails& details);
// The mark of the file that broke the column rule when it is chosen again; empty without one.
QString columnRuleMark(const briefing::RunDetails& details);
// What a drop left out and why: an .xls file is the old Excel format, anything else no
// spreadsheet. Names, not paths. Empty when nothing was left out.
QString leftOutNote(const QStringList& leftOut);

}  // namespace run_texts
