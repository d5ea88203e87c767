#pragma once
// A run that ended in an error, and the plain Dutch sentence that tells the user what went wrong.
// The error's own text stays as it is, for the details.
#include <QString>
#include <QStringList>

#include "pkg_core/errors.hpp"

// What the user can act on: each cause has its own lead sentence.
enum class FailureCause {
    NotASpreadsheet,         // an extension or a content that no decoder takes
    LegacyExcel,             // the binary Excel format of before 2007 (.xls, or under a new name)
    EncryptedWorkbook,       // a workbook protected by a password
    DamagedWorkbook,         // a workbook whose parts cannot be decoded (or that is too large)
    IncompleteFile,          // a package cut short, as an interrupted download leaves it
    InvalidRow,              // delimited text with a row the row parser refuses
    UnclosedQuote,           // delimited text that ends inside a quoted cell
    FileGone,                // the chosen file no longer exists
    FileUnreadable,          // the chosen file exists but cannot be read
    FolderNotWritable,       // the briefing file cannot be written into the folder
    StandardFoldersMissing,  // the user's documents or downloads folder is missing (or .fonts cannot be made)
    NameCollision,           // two chosen files would write one briefing file
    Other,
};

struct RunFailure {
    QString file;     // the chosen file in hand (the first chosen one before any started)
    core::ErrorKind kind = core::ErrorKind::General;
    QString message;  // the error's message as the library words it
    FailureCause cause = FailureCause::Other;
    core::Reason reason = core::Reason::Unspecified;  // as the error gave it
    // As the reader counts lines: InvalidRow, the refused one; UnclosedQuote, the one where the
    // cell that never closes opens. 0 when the error gave none.
    qint64 line = 0;
    QStringList collidingFiles;    // NameCollision: the chosen files, in list order
    QString briefingName;          // NameCollision: the file name they share
    QStringList written;           // briefing files the run wrote before it failed, full paths
    // StandardFoldersMissing: the documents and downloads folders that do not exist, full paths
    // (none when another of the registry's folders failed).
    QStringList missingFolders;
};

// Picks the cause of an error of the given reason and kind, raised while the file was in hand:
// by the reason where the error gives one, else by its kind.
// standardFoldersMissing tells whether the standard-folder registry fails to come up.
FailureCause failureCause(const QString& file, core::Reason reason, core::ErrorKind kind,
                          bool standardFoldersMissing);

// True for a cause that lies in the file itself, so that taking it out of the list lets the
// rest be made.
bool isCauseInFile(FailureCause cause);

// One plain Dutch sentence (two at most) naming the file by its name and saying what went wrong
// and what to do. folder: where the briefing files go; home: the user's home folder. Full
// paths stay out: a deep folder would push the advice down; they are in the details.
QString leadSentence(const RunFailure& failure, const QString& folder, const QString& home);

// Which briefing files the run wrote before it failed; empty when none.
QString writtenSentence(const RunFailure& failure);

// "Kind: message", the technical text for the dialog's details.
QString technicalText(const RunFailure& failure);

// The dialog's details: the technical text, then the full paths the lead leaves out.
QString detailsText(const RunFailure& failure, const QString& folder);

// The failure of reading or making file, from the exception in flight: call inside a catch
// block. The cause follows the error's reason, else its kind.
RunFailure failureOfCurrentException(const QString& file);
