#pragma once

#include "messagebaroptions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace orvanel {

// The part of the set-up window that turns sentence building on and says how the message bar
// speaks, what Speak leaves behind and where the bar comes in the scan.
class SetupSentenceForm final : public QWidget
{
    Q_OBJECT
public:
    explicit SetupSentenceForm(QWidget *parent = nullptr);

    void setOptions(const MessageBarOptions &options);
    [[nodiscard]] MessageBarOptions options() const;

private:
    void _followEnabled();

    QCheckBox *_enabled;
    QComboBox *_echo;
    QComboBox *_afterSpeak;
    QComboBox *_scanned;
};

} // namespace orvanel
