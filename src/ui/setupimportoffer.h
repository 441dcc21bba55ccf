#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace orvanel {

// The offer, in the set-up window, to import the board file the app was opened with: the file's
// name and an Import button. Nothing is imported until the caregiver presses it.
class SetupImportOffer final : public QFrame
{
    Q_OBJECT
public:
    explicit SetupImportOffer(QWidget *parent = nullptr);

    // Shows the offer of `file` (one that can be read).
    void offer(const QString &file);

signals:
    // The caregiver pressed Import; the offer is gone.
    void importAsked(const QString &file);

private:
    QLabel *_text;
    QPushButton *_button;
    QString _file;
};

} // namespace orvanel
