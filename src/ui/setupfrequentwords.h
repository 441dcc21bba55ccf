#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orvanel {

class FrequentWords;

// The Frequent words part of the set-up window: whether the category board starts with the symbols
// the person chooses most, how often each was chosen (per language, for the vocabulary its boards
// show), and Forget the counts, which asks first and then acts at once.
class SetupFrequentWords final : public QGroupBox
{
    Q_OBJECT
public:
    explicit SetupFrequentWords(QWidget *parent = nullptr);

    // Shows the counts kept in `frequent`, those of `language` ("english" or "tamil") first; until
    // then the part holds only the choice.
    void showCounts(FrequentWords &frequent, const QString &language);

    [[nodiscard]] bool isOn() const;
    void setOn(bool on);

    // Forgets the counts of the language shown, without asking.
    void forget();

private:
    void _refresh();
    void _ask();

    FrequentWords *_frequent = nullptr;
    QCheckBox *_on;
    QComboBox *_language = nullptr;
    QListWidget *_list = nullptr;
    QLabel *_summary = nullptr;
    QPushButton *_forget = nullptr;
};

} // namespace orvanel
