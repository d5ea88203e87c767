/*
 * Stacks message, details, folder path and button once in the constructor; each showResult then
 * overwrites the texts of the last run. A click on the button is only passed on as
 * openFolderClicked, without the folder's path.
 */
#include "pages/finish_section.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/elided_label.hpp"
#include "pages/theme.hpp"

namespace {

constexpr int kFinishHeight = 200;

}  // namespace

// The fixed text, then what was done and where.
FinishSection::FinishSection(QWidget* parent) : SectionBox(QStringLiteral("finishSection"), kFinishHeight, parent) {
    _message = makeLabel(QString(), this);
    _message->setObjectName(QStringLiteral("finishMessage"));
    _message->setAccessibleName(tr("resultaat"));
    _details = makeWrappingLabel(this);
    _details->setObjectName(QStringLiteral("resultDetails"));
    // Cut in the middle, a long path keeps both its start and its end in sight.
    _folder = new ElidedLabel(Qt::ElideMiddle, this);
    _folder->setObjectName(QStringLiteral("resultFolder"));
    _folder->setAlignment(Qt::AlignCenter);
    _openFolder = makePushButton(tr("Map openen"), tr("Map met de briefingen openen"), this);
    _openFolder->setObjectName(QStringLiteral("openFolderButton"));
    theme::styleFlat(_openFolder);
    // Equal stretches above and below keep the rows centred in height.
    column()->addStretch(1);
    column()->addWidget(_message);
    column()->addWidget(_details);
    column()->addWidget(_folder);
    column()->addWidget(_openFolder, 0, Qt::AlignHCenter);
    column()->addStretch(1);
    connect(_openFolder, &QPushButton::clicked, this, &FinishSection::openFolderClicked);
}

void FinishSection::showResult(const QString& message, const QString& details, const QString& folder) {
    _message->setText(message);
    // An accessible name set by hand wins over the label's text, so without this line a screen
    // reader would keep saying "resultaat".
    _message->setAccessibleName(message);
    _details->setText(details);
    _folder->setFullText(folder);
    _openFolder->setToolTip(folder);
    // Without a briefing written there is no folder to look in.
    _folder->setVisible(!folder.isEmpty());
    _openFolder->setVisible(!folder.isEmpty());
}
