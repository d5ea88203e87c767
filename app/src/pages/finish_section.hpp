#pragma once
// The third section: the message of the run, what was written (or not) and where, and the
// button that opens that folder.
#include "pages/section_box.hpp"

class ElidedLabel;

class FinishSection : public SectionBox {
    Q_OBJECT
public:
    explicit FinishSection(QWidget* parent);

    // folder: where the briefing files went, in native form.
    // folder: where the briefings were written; empty when none was, which hides it and "Map openen".
    void showResult(const QString& message, const QString& details, const QString& folder);

signals:
    void openFolderClicked();

private:
    QLabel* _message;
    QLabel* _details;
    ElidedLabel* _folder;
    QPushButton* _openFolder;
};
