#pragma once
// What the list says of each chosen file after the check, and the count line under it.
#include <QString>

#include "pages/chosen_file_list.hpp"
#include "pages/file_check.hpp"

namespace check_texts {

// "14 kolommen · 1.204 rijen" for a file that will make a briefing; a marked short reason
// ("15 kolommen", "beschadigd", "met wachtwoord", "regel 7 onleesbaar") for one that will not,
// with the warning's sentence for the tooltip. folder: where the briefings go; home: the user's
// home folder, for the sentence.
FileStatus statusOf(const CheckResult& result, const QString& folder, const QString& home);
// A file that would write the same briefing (briefingName) as the earlier file in the list.
FileStatus clashStatus(const QString& briefingName, const QString& earlierFile);
// A file whose briefing cannot be written into folder.
FileStatus unwritableStatus(const QString& file, const QString& folder, const QString& home);
// The file being read; percent -1 before its reader has told how far it is.
FileStatus checkingStatus(int percent);
// True when the check found nothing against making the file's briefing.
bool isReady(const CheckResult& result);
// "3 bestanden: 2 klaar, 1 met een probleem", "2 bestanden, allebei klaar", ...
QString countLine(int files, int ready, int problems);

}  // namespace check_texts
