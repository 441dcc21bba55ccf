#pragma once

#include <QGroupBox>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace orvanel {

class SetupImportOffer;
class VocabularyService;

// The Vocabulary part of the set-up window: the personal vocabularies with Import…, Remove and
// Export…, the choice of one per language, the offer of a board file the app was opened with, and
// the report of the last of these.
class SetupVocabularies final : public QGroupBox
{
    Q_OBJECT
public:
    // `english`, `tamil`: the saved choices (empty: built-in). `startLanguage` tells the language
    // the built-in vocabulary is exported in.
    SetupVocabularies(VocabularyService &vocabularies, const QString &english, const QString &tamil,
                      std::function<QString()> startLanguage, QWidget *parent = nullptr);

    // The vocabulary chosen for "english" or "tamil"; empty: the built-in one.
    [[nodiscard]] QString choice(const QString &language) const;
    // The choices were saved: they are now the ones in use.
    void saved();

    void importVocabulary(const QString &file);
    void exportVocabulary(const QString &file);
    // See SetupWindow::offerImport.
    [[nodiscard]] QString offerImport(const QString &file);

private:
    void _refresh();
    void _remove();
    void _report(const QString &text, bool ok);

    VocabularyService &_vocabularies;
    std::function<QString()> _startLanguage;
    // The choices as saved: a vocabulary in use cannot be removed.
    QString _savedEnglish;
    QString _savedTamil;
    SetupImportOffer *_offer;
    QListWidget *_list;
    QComboBox *_useForEnglish;
    QComboBox *_useForTamil;
    QPushButton *_removeButton;
    QLabel *_reportText;
    QScrollArea *_reportArea;
};

} // namespace orvanel
