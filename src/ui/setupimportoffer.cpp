/*
 * Shows a panel that offers to import one board file and stays hidden until offer() is called.
 * Pressing Import hides it again and hands the file on through importAsked; a newer offer replaces
 * one still waiting.
 */
#include "setupimportoffer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvanel {

SetupImportOffer::SetupImportOffer(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("importOffer"));
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("importOfferText"));
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    row->addWidget(_text, 1);
    _button = new QPushButton(QStringLiteral("I&mport"));
    _button->setObjectName(QStringLiteral("importOffered"));
    // Keeps Enter pressed elsewhere in a dialog from setting off the import.
    _button->setAutoDefault(false);
    _text->setBuddy(_button);
    row->addWidget(_button);
    hide();
    connect(_button, &QPushButton::clicked, this, [this] {
        // Copied because _file is cleared before the signal. Clearing and hiding come first so
        // that a new offer() made by a receiver is not undone afterwards.
        const QString file = _file;
        _file.clear();
        hide();
        emit importAsked(file);
    });
}

void SetupImportOffer::offer(const QString &file)
{
    _file = file;
    // Only the file name is shown; the signal still carries the full path.
    const QString name = QFileInfo(file).fileName();
    _text->setText(QStringLiteral("Orvanel was opened with the board file \u201c%1\u201d. "
                                  "Import it as a vocabulary?")
                       .arg(name));
    _button->setAccessibleName(QStringLiteral("Import the vocabulary in %1").arg(name));
    _button->setAccessibleDescription(
        QStringLiteral("Nothing is imported until this is pressed; then choose it under Use for English or Use for Tamil"));
    // The focus stays where it was: Import is pressed by the caregiver, never by a key a switch
    // sends.
    show();
}

} // namespace orvanel
