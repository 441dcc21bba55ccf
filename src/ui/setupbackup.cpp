/*
 * Offers a backup and a restore button, passes the chosen file to the vocabulary service and shows
 * the outcome in a label. A restore runs in stages: inspect the file, ask what may be replaced,
 * restore, report, then signal. An error in the inspection, a cancelled question or a failed
 * restore ends it before the signals. The file work is left to the service; this code only asks,
 * reports and announces.
 */
#include "setupbackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace orvanel {

// The service is kept by reference, so it must outlive this widget.
SetupBackup::SetupBackup(VocabularyService &vocabularies, QWidget *parent)
    : QGroupBox(QStringLiteral("Backup"), parent), _vocabularies(vocabularies)
{
    setObjectName(QStringLiteral("backup"));
    // The dialog is only the default question; setAsk can put another in its place, and restore
    // calls whichever is set.
    _ask = [this](const VocabularyService::BackupPlan &plan) { return _askWithDialog(plan); };
    auto *layout = new QVBoxLayout(this);
    auto *about =
        new QLabel(QStringLiteral("One file with this set-up and every personal vocabulary, to keep or to "
                                  "take to another computer."));
    about->setWordWrap(true);
    layout->addWidget(about);
    auto *row = new QHBoxLayout;
    auto *backUpButton = new QPushButton(QStringLiteral("Back &up everything…"));
    backUpButton->setObjectName(QStringLiteral("backUp"));
    auto *restoreButton = new QPushButton(QStringLiteral("Res&tore…"));
    restoreButton->setObjectName(QStringLiteral("restore"));
    row->addWidget(backUpButton);
    row->addWidget(restoreButton);
    row->addStretch();
    layout->addLayout(row);
    _report = new QLabel;
    _report->setObjectName(QStringLiteral("backupReport"));
    _report->setWordWrap(true);
    // Outcome and error texts come from the service, so they are shown literally and never read as
    // markup.
    _report->setTextFormat(Qt::PlainText);
    _report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until the first _show; report() takes the hidden state to mean that there is nothing
    // to report.
    _report->hide();
    layout->addWidget(_report);

    connect(backUpButton, &QPushButton::clicked, this, [this] {
        // The ISO date in the suggested name keeps backups of different days apart and lets them
        // sort by day.
        const QString suggested =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
            QStringLiteral("/orvanel-backup-%1.zip").arg(QDate::currentDate().toString(Qt::ISODate));
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Back up everything"), suggested, QStringLiteral("Orvanel backups (*.zip)"));
        // An empty name means that the file dialog was cancelled.
        if (!file.isEmpty())
            backUp(file);
    });
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Restore a backup"), {},
                                         QStringLiteral("Orvanel backups (*.zip);;All files (*)"));
        if (!file.isEmpty())
            restore(file);
    });
}

QString SetupBackup::report() const
{
    // isHidden tells whether the label itself was hidden, so the report can be read even while the
    // surrounding window is not on screen.
    return _report->isHidden() ? QString() : _report->text();
}

void SetupBackup::_show(const QString &text, bool ok)
{
    _report->setText(text);
    // Only the first line becomes the accessible name: "Done\nDetails" gives "Done".
    _report->setAccessibleName(text.section(u'\n', 0, 0));
    _report->setStyleSheet(ok ? QString() : QStringLiteral("color: #b71c1c; font-weight: bold;"));
    _report->show();
}

void SetupBackup::backUp(const QString &file)
{
    // Override cursors stack up, so this needs exactly one matching restore, made before the
    // outcome is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const VocabularyService::Outcome outcome = _vocabularies.backUp(file);
    QApplication::restoreOverrideCursor();
    _show(outcome.text, outcome.ok);
}

void SetupBackup::restore(const QString &file)
{
    const VocabularyService::BackupPlan plan = _vocabularies.inspectBackup(file);
    // An unusable file is reported here, before the caregiver is asked anything.
    if (!plan.error.isEmpty()) {
        _show(plan.error, false);
        return;
    }
    // No value means cancelled, and an earlier report stays as it was. A Choice with nothing
    // ticked is not a cancel: the restore goes ahead and passes on that nothing may be replaced.
    const std::optional<Choice> choice = _ask(plan);
    if (!choice)
        return;
    // Filled by the service during the restore; it stays empty if no set-up was brought back, and
    // setupRestored is then not sent.
    std::optional<Setup> setup;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const VocabularyService::Outcome outcome =
        _vocabularies.restore(file, choice->settings, choice->vocabularies, setup);
    QApplication::restoreOverrideCursor();
    _show(outcome.text, outcome.ok);
    if (!outcome.ok)
        return;
    // Vocabularies are announced before the set-up, so whoever takes up the new set-up has already
    // heard of them.
    emit vocabulariesRestored();
    if (setup)
        emit setupRestored(*setup);
}

// Runs a modal dialog and returns the ticked items, or no value on Cancel. The dialog lives on the
// stack and owns its boxes, so they can still be read after exec() returns.
std::optional<SetupBackup::Choice> SetupBackup::_askWithDialog(const VocabularyService::BackupPlan &plan)
{
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("restoreDialog"));
    ask.setWindowTitle(QStringLiteral("Restore a backup"));
    auto *layout = new QVBoxLayout(&ask);
    // A plan with a set-up and a vocabulary Home reads: the set-up, vocabulary “Home”.
    QStringList holds;
    if (plan.settings)
        holds.append(QStringLiteral("the set-up"));
    for (const QString &name : plan.vocabularies)
        holds.append(QStringLiteral("vocabulary \u201c%1\u201d").arg(name));
    auto *what =
        new QLabel(QStringLiteral("This backup holds %1.")
                       .arg(holds.isEmpty() ? QStringLiteral("nothing") : holds.join(QStringLiteral(", "))));
    what->setWordWrap(true);
    what->setTextFormat(Qt::PlainText);
    layout->addWidget(what);
    // Stays null when there is no set-up to replace; the Choice below tests for that before
    // reading it.
    QCheckBox *settings = nullptr;
    QList<QCheckBox *> replace;
    // With nothing to replace, the dialog has no boxes and only asks for a confirmation.
    if (plan.replacesSettings || !plan.replaces.isEmpty())
        layout->addWidget(
            new QLabel(QStringLiteral("Already on this computer; tick what the backup may replace:")));
    if (plan.replacesSettings) {
        settings = new QCheckBox(QStringLiteral("Replace the set-up here"));
        layout->addWidget(settings);
    }
    for (const QString &name : plan.replaces) {
        auto *box = new QCheckBox(QStringLiteral("Replace vocabulary \u201c%1\u201d here").arg(name));
        // The box text wraps the name in a sentence, so the bare name is kept here to be read back
        // for the Choice.
        box->setProperty("vocabulary", name);
        replace.append(box);
        layout->addWidget(box);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only the text changes; the button keeps its Ok role, so it still fires accepted.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Restore"));
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    layout->addWidget(buttons);
    if (ask.exec() != QDialog::Accepted)
        return std::nullopt;
    Choice choice{settings && settings->isChecked(), {}};
    // as_const keeps the loop from detaching the shared list.
    for (QCheckBox *box : std::as_const(replace)) {
        if (box->isChecked())
            choice.vocabularies.append(box->property("vocabulary").toString());
    }
    return choice;
}

} // namespace orvanel
