#pragma once
// Where the open-files dialog starts: the folder the user last chose files from, kept across
// starts in the application's settings, else the user's Documents folder.
#include <QString>

namespace last_folder {

// The remembered folder while it still exists, else Documents, else the home folder.
QString startFolder();
// Where the user can write: Documents, else the home folder. For picking another folder for
// the briefings, whose first choice could not be written.
QString writableFolder();
// Remembers the folder of the chosen file.
void remember(const QString& chosenFile);

}  // namespace last_folder
