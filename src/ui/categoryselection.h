#pragma once

#include "catalogue.h"
#include "screen.h"

#include <QList>

#include <memory>
#include <optional>

class QProgressBar;

namespace orvanel {

class CardGridArea;
class CategoryCard;
class CategorySelectionState;
class GroupFrame;
class MessageBar;
class NavigationRow;
class ScanButton;

// The category board: the catalogue's categories as picture cards, a page at a time, with a
// navigation row (back, page label, forward, home) under the cards. The scan walks the card
// places of the page, then forward, back and home; a tap anywhere on the body activates the lit
// one. Activating a card marks it and opens its symbol board one second later.
class CategorySelection : public Screen
{
    Q_OBJECT
public:
    CategorySelection(const AppContext &app, Navigator &navigator);
    ~CategorySelection() override;

    void tapAnywhere() override;
    [[nodiscard]] bool isScanned() const override { return true; }
    [[nodiscard]] ScanCycle *scanCycle() override;
    // The card places of the page, then forward, back and home.
    [[nodiscard]] QList<QWidget *> scanWidgets() const override;
    [[nodiscard]] int litScanPosition() const override
    {
        return static_cast<int>(highlighted().indexOf(true));
    }

    [[nodiscard]] const QList<Category> &categories() const;
    [[nodiscard]] int perPage() const;
    [[nodiscard]] QWidget *scanGroupWidget() const override;
    [[nodiscard]] bool isGroupLit() const override;
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] const QList<bool> &highlighted() const;
    [[nodiscard]] int selectedIndex() const;
    // The message bar, when the person builds sentences; none otherwise.
    [[nodiscard]] MessageBar *messageBar() const { return _messageBar; }
    // The first category holds the symbols the person chose most (Frequent).
    [[nodiscard]] bool frequentFirst() const;
    // Reads the categories again when the vocabulary changed since they were read (shown again
    // after its symbol board was closed, say).
    void followCatalogue();

protected:
    // The drawing steps, each of which may fail on its own.
    enum class DrawStep { Body, IconGrid, CategoryCard };
    // Runs at the start of each drawing step (for a card, with its place on the page). Nothing
    // can go wrong here in this board; a test board throws from it to make a step fail.
    virtual void _checkDrawing(DrawStep step, int position);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onDisposed() override;

private:
    friend class CategorySelectionState;

    void _loadCategories();
    quint64 _catalogueGeneration = 0; // of the assets the categories were read from
    void _startHighlighting();
    void _handleButtonClick(int position);
    void _nextPage();
    void _previousPage();
    void _resetHighlightingTimer();
    void _updateHighlightedButtons();
    void _goToHomePage();
    // The one place that decides which screen a chosen category opens; `symbols` for a category
    // the catalogue does not hold.
    void _openSymbolBoard(const QString &name, const std::optional<QList<SymbolEntry>> &symbols);

    // One redraw of the board: writes the window's size to the console, then brings the body
    // up to date. Cards are rebuilt only after a page, data or size change; otherwise (a scan
    // tick, a choice) they are restyled.
    void _redraw();
    void _buildBody();
    void _buildIconGrid();
    void _buildNavigationRow();
    void _buildCategoryCard(const Category &category, int position);
    void _styleCard(int position);
    [[nodiscard]] int _pictureSide() const;
    [[nodiscard]] int _lastPage() const;
    [[nodiscard]] int _pageItemCount() const;
    // Hands the page's rows and the navigation row to the scan; true when they scan differently.
    bool _declareScanGroups();

    std::unique_ptr<CategorySelectionState> _state;
    QWidget *_content = nullptr; // grid and navigation row
    QProgressBar *_busy = nullptr;
    CardGridArea *_grid = nullptr;
    QList<CategoryCard *> _cards;
    NavigationRow *_navigation = nullptr;
    MessageBar *_messageBar = nullptr;
    GroupFrame *_groupFrame = nullptr;
    QWidget *_window = nullptr;
    QSize _windowSize;
};

} // namespace orvanel
