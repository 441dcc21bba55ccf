#pragma once

#include "catalogue.h"
#include "screen.h"

#include <QColor>
#include <QList>

#include <memory>
#include <optional>

class QStackedLayout;

namespace orvanel {

class BodyArea;
class CategorySpecificState;
class GroupFrame;
class MessageBar;
class NavigationRow;
class ScanButton;
class SymbolCard;

// The symbol board: the symbols of one category in pages of cards, scanned card by card and then
// forward, back and home. Choosing a symbol speaks its words.
class CategorySpecific final : public Screen
{
    Q_OBJECT
public:
    // `symbols`: the board's symbols, for a category the catalogue does not hold (Frequent);
    // without them the board looks `categoryName` up in the catalogue.
    CategorySpecific(const AppContext &app, Navigator &navigator, QString categoryName,
                     std::optional<QList<SymbolEntry>> symbols = std::nullopt);
    ~CategorySpecific() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    // The grid positions of the page, then forward, back and home.
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override { return static_cast<int>(highlighted().indexOf(true)); }

    [[nodiscard]] QString categoryName() const { return _categoryName; }
    [[nodiscard]] const QList<bool> &highlighted() const;
    [[nodiscard]] QWidget *scanGroupWidget() const override;
    [[nodiscard]] bool isGroupLit() const override;
    [[nodiscard]] qint64 currentPage() const;
    [[nodiscard]] qint64 selectedIconIndex() const;
    [[nodiscard]] qint64 symbolCount() const;
    [[nodiscard]] qint64 iconsPerPage() const;
    // The message bar, when the person builds sentences; none otherwise.
    [[nodiscard]] MessageBar *messageBar() const { return _messageBar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CategorySpecificState;

    void _loadCategoryIcons();
    void _startHighlighting();
    void _resetHighlightingTimer();
    void _nextPage();
    void _previousPage();
    void _goToHomePage();
    void _handleIconTap(int position);
    void _speakPicture(int position);
    void _speakText(const QString &text);
    void _showLanguageNotSupported();

    // Draws the screen from the state; a failure shows a plain busy screen until the next redraw.
    void _redraw();
    void _buildIconGrid();
    void _buildIconCard(int position);
    void _buildControlRow();
    void _applyWindowMetrics();
    [[nodiscard]] qint64 _lastPage() const;
    // Hands the page's rows and the control row to the scan; true when they scan differently.
    bool _declareScanGroups();

    QString _categoryName;
    std::unique_ptr<CategorySpecificState> _state;

    QStackedLayout *_pages = nullptr;
    QWidget *_content = nullptr;
    BodyArea *_failedView = nullptr;
    QWidget *_grid = nullptr;
    QList<SymbolCard *> _cards;
    NavigationRow *_navigation = nullptr;
    GroupFrame *_groupFrame = nullptr;
    MessageBar *_messageBar = nullptr;
};

} // namespace orvanel
