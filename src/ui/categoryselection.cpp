/*
 * Runs the category board: it loads the category list, shows it page by page as cards above a
 * navigation row, and lets a scan move a highlight over them. Each scanned control has a position
 * number: with n cards to a page, cards take 0 to n - 1, the page and home controls n to n + 2,
 * and a message bar n + 3 to n + 5. Scan groups, drawing and tap handling all depend on that
 * numbering. Changes go into the state object first and are then shown by _redraw(), which scan
 * ticks call too.
 */
#include "categoryselection.h"

#include "argb.h"
#include "assetbundle.h"
#include "boardscan.h"
#include "bodyarea.h"
#include "categorycard.h"
#include "categoryspecific.h"
#include "colors.h"
#include "console.h"
#include "frequentwords.h"
#include "groupframe.h"
#include "messagebar.h"
#include "navigationrow.h"
#include "navigator.h"
#include "picturecache.h"
#include "preferences.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "texttospeech.h"
#include "titlebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <vector>

namespace orvanel {

namespace {

constexpr int GridSpacing = 8;
constexpr double CellAspect = 2.2; // cell width / cell height

// Pages of 4 and 9 come out square, 2 by 2 and 3 by 3. Any other size gets four columns, so 16
// cards make four rows.
int columnsFor(int perPage)
{
    if (perPage == 4)
        return 2;
    if (perPage == 9)
        return 3;
    return 4;
}

} // namespace

// The card grid: a fixed number of columns, cells 2.2 times as wide as high with 8 between
// them, filled row by row; it scrolls vertically when the rows do not fit. Presses on its empty
// space are not taken, so they reach the board's tap area.
class CardGridArea final : public QScrollArea
{
public:
    explicit CardGridArea(QWidget *parent = nullptr) : QScrollArea(parent), _cells(new QWidget)
    {
        setObjectName(QStringLiteral("cardGrid"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // relayout() sizes the inner widget itself; a resizable one would be stretched to the
        // viewport.
        setWidgetResizable(false);
        _cells->setObjectName(QStringLiteral("cardGridCells"));
        setWidget(_cells);
        // The body's background shows through the grid.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        _cells->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea, #cardGridCells { background: transparent; }"));
    }

    [[nodiscard]] QWidget *cells() const { return _cells; }

    // With the message bar above it the grid has less height: its rows are made lower, down to
    // the height that shows `rows` rows whole.
    void setFitRows(int rows)
    {
        _fitRows = rows;
        relayout();
    }

    void setColumns(int columns)
    {
        if (_columns == columns)
            return;
        _columns = columns;
        relayout();
    }

    // Places the shown cells; the hidden ones have no place in the grid.
    void relayout()
    {
        QList<QWidget *> shown;
        // The children come in the order they were created, so cards fill the cells by position.
        // isHidden() is asked rather than isVisible(), which is false for every card while the
        // window itself is not shown.
        for (QObject *child : _cells->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (w && !w->isHidden())
                shown.append(w);
        }
        // Rounded up: 7 cards in 3 columns need 3 rows.
        const int rows = static_cast<int>((shown.size() + _columns - 1) / _columns);
        const auto heightFor = [this](double cellWidth) {
            // A cell 220 wide is 100 high. If 3 rows must fit into a height of 256, each gets at
            // most (256 - 16) / 3 = 80. Zero fit rows means no limit, and the grid scrolls
            // instead.
            double h = cellWidth / CellAspect;
            if (_fitRows > 0)
                h = qMin(h, qMax(0.0, (height() - (_fitRows - 1) * GridSpacing) / double(_fitRows)));
            return h;
        };
        auto place = [&](int width) {
            // The gaps between columns come off first: 600 wide in 3 columns leaves 584, about
            // 194.67 a cell. The total height has one gap fewer than there are rows.
            const double cellWidth = qMax(0.0, (width - (_columns - 1) * GridSpacing) / double(_columns));
            const double cellHeight = heightFor(cellWidth);
            const int total = rows > 0 ? qRound(rows * cellHeight + (rows - 1) * GridSpacing) : 0;
            return std::pair{cellWidth, total};
        };
        // Measured on the scroll area, not on its viewport, whose size changes when the scroll bar
        // comes or goes.
        int width = this->width();
        auto [cellWidth, total] = place(width);
        const bool scrolls = total > height();
        if (scrolls) {
            // Room for the scroll bar, decided here so that showing it cannot re-trigger this.
            width -= verticalScrollBar()->sizeHint().width();
            std::tie(cellWidth, total) = place(width);
        }
        setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        _cells->resize(qMax(0, width), total);
        const double cellHeight = heightFor(cellWidth);
        for (int i = 0; i < shown.size(); ++i) {
            const int row = i / _columns;
            const int column = i % _columns;
            const int x = qRound(column * (cellWidth + GridSpacing));
            const int y = qRound(row * (cellHeight + GridSpacing));
            // Both edges are rounded and the size is their difference, so fractions don't add up
            // across a row. With cells of 194.67 the first spans 0 to 195 and the second 203 to
            // 397, which keeps the gap at 8.
            shown[i]->setGeometry(x, y, qRound(column * (cellWidth + GridSpacing) + cellWidth) - x,
                                  qRound(row * (cellHeight + GridSpacing) + cellHeight) - y);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        relayout();
    }

private:
    QWidget *_cells;
    int _columns = 2;
    int _fitRows = 0;
};

class CategorySelectionState
{
public:
    CategorySelectionState(CategorySelection &screen, Clock &clock, const Preferences &preferences,
                           const AccessTiming &access, bool bar)
        : _perPage(qMax(1, preferences.iconsPerPage)),
          _timer(
              clock,
              // The set-up's period until the settings menu chooses one for the run.
              // With the message bar, its three controls are positions n + 3 to n + 5.
              {_perPage + (bar ? 6 : 3), ScanRule::Board,
               [&preferences, &access] {
                   // The preference is in seconds, so 2 becomes 2000 ms. It is read through a
                   // reference at each call, so a duration chosen later is used from the next call
                   // on; the preferences must outlive this object.
                   return preferences.timerDurationChosen
                              ? std::chrono::milliseconds(preferences.timerDuration * 1000)
                              : access.scanPeriod;
               },
               &access},
              [&screen] {
                  // The cards are redrawn before the signal, so whoever receives it finds them in
                  // their new state.
                  screen._redraw();
                  emit screen.scanTicked();
              },
              [this] { _selectedIndex = -1; })
    {
    }

    QList<Category> _categories;
    // Fixed for the life of the board, because the number of cards and all positions are derived
    // from it. It has to stay declared before `_timer`, whose initialiser uses it.
    const int _perPage;
    int _currentPage = 0;
    ScanCycle _timer; // holds `highlighted`
    // Index into the whole category list, not a position on the page; -1 means none.
    int _selectedIndex = -1;
    // The first category holds the symbols chosen most, not a category of the catalogue.
    bool _frequentFirst = false;

    // One pending push per activation; they are cancelled with the screen's clock.
    std::vector<std::unique_ptr<Timer>> _pushTimers;
    // The cards show another page or other data than the one drawn last.
    bool _cardsStale = true;
    // Set by the first showEvent(), so that later ones don't install the filter or start the scan
    // again.
    bool _attached = false;
};

CategorySelection::CategorySelection(const AppContext &app, Navigator &navigator) : Screen(app, navigator)
{
    setObjectName(QStringLiteral("CategorySelection"));
    // The user is on their way to a word: the engine gets ready now, not at the first symbol.
    app.speech.prepareToSpeak();
    _loadCategories();
    // The bar needs both the set-up's consent and a message to show. The scan is told the same
    // answer, since it adds three positions.
    const bool bar = app.setup.messageBar.enabled && navigator.message();
    _state = std::make_unique<CategorySelectionState>(*this, clock(), app.preferences, app.setup.timing, bar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleBar(QStringLiteral("Category Selection")));

    auto *body = new BodyArea;
    body->setBackgroundPicture(&pictures(), QStringLiteral("./lib/assets/test.jpg"));
    connect(body, &BodyArea::tapped, this, &CategorySelection::tapAnywhere);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("boardContent"));
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    bodyLayout->addWidget(_content);

    if (bar) {
        _messageBar = new MessageBar(*navigator.message(), pictures());
        column->addWidget(_messageBar, 0);
    }

    _grid = new CardGridArea;
    column->addWidget(_grid, 1);
    // One card per position is made here and reused for every page. The click handler captures the
    // position only, so the category is looked up on the page shown at the time of the click.
    for (int p = 0; p < _state->_perPage; ++p) {
        auto *card = new CategoryCard(_grid->cells());
        card->setObjectName(QStringLiteral("categoryCard%1").arg(p));
        card->hide();
        connect(card, &QAbstractButton::clicked, this, [this, p] { _handleButtonClick(p); });
        _cards.append(card);
    }
    _grid->setColumns(columnsFor(_state->_perPage));
    if (_messageBar) {
        const int columns = columnsFor(_state->_perPage);
        // Whole rows of a full page: 9 cards in 3 columns give 3. Without a bar this is not set,
        // and the cells keep their proportions.
        _grid->setFitRows((_state->_perPage + columns - 1) / columns);
    }

    _navigation = new NavigationRow;
    connect(_navigation, &NavigationRow::previousPage, this, &CategorySelection::_previousPage);
    connect(_navigation, &NavigationRow::nextPage, this, &CategorySelection::_nextPage);
    connect(_navigation, &NavigationRow::home, this, &CategorySelection::_goToHomePage);
    column->addWidget(_navigation, 0);
    // The rows are handed to the scan once the cards are there: until then it lights nothing
    // anyone can see or hear.
    _groupFrame = new GroupFrame(_content);

    // Shown instead of grid and row when they could not be drawn.
    _busy = new QProgressBar;
    _busy->setObjectName(QStringLiteral("busyIndicator"));
    // An empty range makes QProgressBar show activity without a percentage.
    _busy->setRange(0, 0);
    _busy->setTextVisible(false);
    _busy->setFixedWidth(160);
    _busy->hide();
    bodyLayout->addWidget(_busy, 0, Qt::AlignCenter);

    setTapScope(TapScope::Body);
}

CategorySelection::~CategorySelection() = default;

const QList<Category> &CategorySelection::categories() const
{
    return _state->_categories;
}
int CategorySelection::perPage() const
{
    return _state->_perPage;
}
int CategorySelection::currentPage() const
{
    return _state->_currentPage;
}
const QList<bool> &CategorySelection::highlighted() const
{
    return _state->_timer.highlighted();
}
int CategorySelection::selectedIndex() const
{
    return _state->_selectedIndex;
}
bool CategorySelection::frequentFirst() const
{
    return _state->_frequentFirst;
}

QList<QWidget *> CategorySelection::scanWidgets() const
{
    // The order is the scan's position order, since showLitGroup() looks widgets up by position.
    // Forward therefore stands before back.
    QList<QWidget *> widgets(_cards.begin(), _cards.end());
    widgets << _navigation->forwardArrow() << _navigation->backArrow() << _navigation->homeButton();
    if (_messageBar) {
        for (QWidget *control : _messageBar->controls())
            widgets.append(control);
    }
    return widgets;
}

// Does nothing here. The drawing steps call it inside their try blocks, so an exception thrown
// from it would be treated as a failed drawing.
void CategorySelection::_checkDrawing(DrawStep, int)
{
}

void CategorySelection::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (_state->_attached || isDisposed())
        return;
    // First attachment to the window: from now on the window's size is known and followed.
    _state->_attached = true;
    _window = window();
    _windowSize = _window->size();
    // When the screen is its own window no filter is installed; onDisposed() tests the same
    // condition before removing it.
    if (_window != this)
        _window->installEventFilter(this);
    // Picture sizes are shares of the window's width, so the first drawing waits until the window
    // is known.
    _redraw();
    // The bar is a group from the start; the rows come with the cards.
    if (_messageBar)
        _declareScanGroups();
    _startHighlighting();
}

bool CategorySelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize && !isDisposed()) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        // An event that repeats the known size is skipped, so it neither redraws the board nor
        // starts the scan again.
        if (size != _windowSize) {
            _windowSize = size;
            _redraw();
            _startHighlighting();
        }
    }
    return Screen::eventFilter(watched, event);
}

void CategorySelection::onDisposed()
{
    if (_window && _window != this)
        _window->removeEventFilter(this);
}

// Reads the catalogue, parses it and builds the optional frequent category in the first callback,
// then puts the result into the state in the second. followCatalogue() runs it again, so the
// second callback must also cope with a board already in use.
void CategorySelection::_loadCategories()
{
    const QString language = app().preferences.contentLanguage;
    const QString path = catalogue::path(language);
    // The symbols chosen most, in the order this run started with; none unless set up.
    QList<FrequentWords::Count> ranked;
    if (app().frequent && app().setup.frequentWords)
        ranked = app().frequent->rankedAtStart(language);
    // Taken by value here, as is the ranking, so that the parsing step touches neither the screen
    // nor the preferences.
    const int perPage = qMax(1, app().preferences.iconsPerPage);
    using Board = std::pair<QList<Category>, bool>; // the categories; whether Frequent is the first
    app().assets.readText(
        path, lifetime(),
        [ranked = std::move(ranked), perPage](const AssetText &read) {
            // Away from the UI thread: a large catalogue must not stall the scan.
            return catalogue::load(read, [&](const QString &text) {
                Board board{catalogue::parseCategories(text), false};
                if (auto frequentCategory = frequent::category(ranked, board.first, perPage)) {
                    // Being prepended, it moves every catalogue category up by one index. The flag
                    // beside it lets _handleButtonClick() tell index 0 apart.
                    board.first.prepend(std::move(*frequentCategory));
                    board.second = true;
                }
                return board;
            });
        },
        [this](catalogue::Loaded<Board> loaded) {
            // After a failed read the categories shown so far stay as they are.
            if (loaded.error) {
                app().console.writeLine(QStringLiteral("Error loading categories: ") + *loaded.error);
                return;
            }
            _state->_categories = std::move(loaded.value.first);
            // Read again, the list may be shorter than the page shown.
            _state->_currentPage = std::min(_state->_currentPage, _lastPage());
            _state->_frequentFirst = loaded.value.second;
            // Marks the card contents as outdated; without it _redraw() would only restyle cards
            // that are already filled.
            _state->_cardsStale = true;
            // Rows that came with the cards are scanned from the first.
            if (_declareScanGroups() && _state->_timer.isActive())
                _state->_timer.clearAndRestart();
            _redraw();
        });
    // Noted when the read is asked for, not when it arrives, so followCatalogue() does not ask for
    // the same generation twice while a read is under way.
    _catalogueGeneration = app().assets.generation();
}

void CategorySelection::followCatalogue()
{
    if (!isDisposed() && app().assets.generation() != _catalogueGeneration)
        _loadCategories();
}

void CategorySelection::_startHighlighting()
{
    _state->_timer.start();
}

void CategorySelection::_updateHighlightedButtons()
{
    _state->_timer.clearHighlight();
}

void CategorySelection::_resetHighlightingTimer()
{
    // Stopped and cleared before the restart, so that the old page's highlight is not carried over
    // to the new one.
    _state->_timer.stop();
    _updateHighlightedButtons();
    _startHighlighting();
}

int CategorySelection::_lastPage() const
{
    const auto count = static_cast<int>(_state->_categories.size());
    // With 9 to a page, 18 categories end on page 1 and 19 on page 2, counted from 0. The test for
    // an empty list matters at one per page, where the division would give -1.
    return count > 0 ? (count - 1) / _state->_perPage : 0;
}

int CategorySelection::_pageItemCount() const
{
    const auto count = static_cast<int>(_state->_categories.size());
    const int start = _state->_currentPage * _state->_perPage;
    // With 20 categories and 9 to a page, page 2 holds 20 - 18 = 2. An empty list gives 0.
    return qBound(0, count - start, _state->_perPage);
}

bool CategorySelection::_declareScanGroups()
{
    // The rows depend on how many cards the current page holds, so this must run after the page or
    // the list has changed. A last page of 2 cards gets a single row.
    QList<ScanGroup> groups =
        boardscan::layout(columnsFor(_state->_perPage), _pageItemCount(), _state->_perPage);
    if (_messageBar)
        MessageBar::addTo(groups, _state->_perPage + 3, app().setup.messageBar.scannedFirst);
    return _state->_timer.setGroups(groups);
}

void CategorySelection::_nextPage()
{
    if (isDisposed())
        return;
    // Wraps round: from page 2 of 0 to 2 the next is 3 % 3 = 0. With no categories the divisor is
    // 1 and the page stays 0.
    _state->_currentPage = (_state->_currentPage + 1) % (_lastPage() + 1);
    _state->_cardsStale = true;
    // The groups are set for the new page before the scan restarts, and the drawing comes last so
    // that it shows the cleared highlight.
    _declareScanGroups();
    _resetHighlightingTimer();
    _redraw();
}

void CategorySelection::_previousPage()
{
    if (isDisposed())
        return;
    // Going back from the first page leads to the last, which is page 0 again when there is just
    // one.
    _state->_currentPage = _state->_currentPage > 0 ? _state->_currentPage - 1 : _lastPage();
    _state->_cardsStale = true;
    _declareScanGroups();
    _resetHighlightingTimer();
    _redraw();
}

void CategorySelection::_goToHomePage()
{
    leave();
}

void CategorySelection::_handleButtonClick(int position)
{
    if (isDisposed() || position < 0 || position >= _state->_perPage)
        return;
    // Position 4 on page 1 with 9 to a page is category 13. The test that follows turns away
    // positions past the end of a short page.
    const int absolute = _state->_currentPage * _state->_perPage + position;
    if (absolute >= _state->_categories.size())
        return;
    // Stored before the redraw, because _styleCard() compares against it to colour the chosen
    // card.
    _state->_selectedIndex = absolute;
    _redraw();

    // Copied now: the list may be loaded again during the second before the board opens, and the
    // index could then mean another category.
    const QString name = _state->_categories[absolute].name;
    // Frequent is no category of the catalogue: its board is handed its symbols.
    std::optional<QList<SymbolEntry>> symbols;
    if (_state->_frequentFirst && absolute == 0)
        symbols = _state->_categories[absolute].imageIds;
    // Finished timers are dropped at the next activation rather than in their own callback, where
    // a timer would be destroyed while still running it.
    std::erase_if(_state->_pushTimers, [](const auto &t) { return !t->isActive(); });
    _state->_pushTimers.push_back(clock().startSingleShot(std::chrono::seconds(1), [this, name, symbols] {
        if (!isDisposed())
            _openSymbolBoard(name, symbols);
    }));
}

void CategorySelection::_openSymbolBoard(const QString &name,
                                         const std::optional<QList<SymbolEntry>> &symbols)
{
    navigator().push(new CategorySpecific(app(), navigator(), name, symbols));
}

void CategorySelection::tapAnywhere()
{
    if (isDisposed())
        return;
    // A lit row is entered (-1 here); a cell taken sends the scan back to the rows.
    const int lit = _state->_timer.takeLit();
    app().console.writeLine(QString::number(lit));
    // With n = 9, positions 0 to 8 choose a card, 9 turns forward, 10 turns back, 11 goes home,
    // and 12 to 14 become controls 0 to 2 of the message bar.
    const int n = _state->_perPage;
    if (lit < 0)
        return;
    if (_messageBar && lit >= n + 3)
        _messageBar->take(lit - n - 3);
    else if (lit < n)
        _handleButtonClick(lit);
    else if (lit == n)
        _nextPage();
    else if (lit == n + 1)
        _previousPage();
    else if (lit == n + 2)
        _goToHomePage();
}

void CategorySelection::_redraw()
{
    if (isDisposed())
        return;
    _buildBody();
}

void CategorySelection::_buildBody()
{
    // An exception from any step swaps the whole content for the busy indicator. The next redraw
    // that succeeds swaps it back.
    try {
        _buildIconGrid();
        _checkDrawing(DrawStep::Body, -1);
        _buildNavigationRow();
        // The bar is asked first. If it has framed its own group, showLitGroup() must not run, as
        // it would set the same frame again with another name.
        if (!_messageBar || !_messageBar->frameIfLit(_state->_timer, _state->_perPage + 3, *_groupFrame, 6))
            boardscan::showLitGroup(_state->_timer, *_groupFrame, scanWidgets(), 6);
        _busy->hide();
        _content->show();
    } catch (const std::exception &e) {
        app().console.writeLine(QStringLiteral("Error building body: ") + QString::fromUtf8(e.what()));
        _content->hide();
        _busy->show();
    }
}

void CategorySelection::_buildIconGrid()
{
    const QSize windowSize = window()->size();
    app().console.writeLine(QStringLiteral("The width: %1").arg(windowSize.width()));
    app().console.writeLine(QStringLiteral("The height: %1").arg(windowSize.height()));
    try {
        _checkDrawing(DrawStep::IconGrid, -1);
        const int items = _pageItemCount();
        const int start = _state->_currentPage * _state->_perPage;
        const int side = _pictureSide();
        bool cellsChanged = false;
        for (int p = 0; p < _cards.size(); ++p) {
            CategoryCard *card = _cards[p];
            if (p >= items) {
                // Noted before hiding, so that only a card that really disappears causes a new
                // layout.
                cellsChanged |= !card->isHidden();
                card->hide();
                continue;
            }
            if (card->isHidden()) {
                card->show();
                cellsChanged = true;
            }
            // A scan tick normally gets past this test and just restyles. Content is rebuilt for a
            // new page or list, after a failure, or when the window's width has changed the
            // picture size.
            if (_state->_cardsStale || card->isFailed() || card->pictureSide() != side) {
                try {
                    _buildCategoryCard(_state->_categories[start + p], p);
                    card->setFailed(false);
                } catch (const std::exception &e) {
                    // One card's failure stays with that card: it turns into a grey cell and the
                    // others are still drawn.
                    app().console.writeLine(QStringLiteral("Error building category card: ") +
                                            QString::fromUtf8(e.what()));
                    card->setFailed(true);
                }
            }
            _styleCard(p);
        }
        // Cleared even if a card failed, since isFailed() makes the next redraw try that card
        // again.
        _state->_cardsStale = false;
        if (cellsChanged)
            _grid->relayout();
        // Scrolls the lit card into view, or the first card of a lit row, whose cells share one
        // height. The page controls start at n, so their group matches no card here.
        const ScanStep *group = _state->_timer.litGroup();
        for (int p = 0; p < items; ++p) {
            if (_state->_timer.isLit(p) || (group && group->positions.value(0) == p))
                _grid->ensureWidgetVisible(_cards[p], 0, 0);
        }
    } catch (const std::exception &e) {
        app().console.writeLine(QStringLiteral("Error building icon grid: ") + QString::fromUtf8(e.what()));
        // Passed on after logging, so that _buildBody() shows the busy indicator instead of a
        // half-drawn grid.
        throw;
    }
}

void CategorySelection::_buildCategoryCard(const Category &category, int position)
{
    _checkDrawing(DrawStep::CategoryCard, position);
    CategoryCard *card = _cards[position];
    const int side = _pictureSide();
    card->setName(category.name);
    card->setPicture(pictures().picture(catalogue::cardPicturePath(category), QSize(side, side)), side);
}

int CategorySelection::_pictureSide() const
{
    // Follows the preference itself, read at every drawing, not the board's copy of it.
    const double share = app().preferences.iconsPerPage == 4 ? 0.15 : 0.08;
    // A window 1000 wide gives a side of 150 for four cards and 80 for any other number.
    return qRound(window()->width() * share);
}

void CategorySelection::_styleCard(int position)
{
    CategoryCard *card = _cards[position];
    const bool lit = _state->_timer.isLit(position);
    const int absolute = _state->_currentPage * _state->_perPage + position;
    if (lit)
        card->setBorder(argb(colors::red), 6);
    else
        card->setBorder(argb(colors::transparent), 0);
    // Green needs both: a chosen card turns white again as soon as the highlight leaves it.
    card->setBackground(lit && absolute == _state->_selectedIndex ? argb(colors::lighterGreen)
                                                                  : QColor(Qt::white));
}

void CategorySelection::_buildNavigationRow()
{
    const int n = _state->_perPage;
    // Widths are passed on at every drawing, so the controls follow a resized window without a
    // filter of their own.
    _navigation->setWindowWidth(window()->width());
    if (_messageBar)
        _messageBar->setWindowWidth(window()->width());
    _navigation->setPage(_state->_currentPage);
    _navigation->setLit(_state->_timer.isLit(n), _state->_timer.isLit(n + 1), _state->_timer.isLit(n + 2));
    if (_messageBar) {
        const ScanCycle &scan = _state->_timer;
        // Turns the bar's three scan positions into its own control index, 0 to 2, with -1 for
        // none lit.
        _messageBar->setLit(scan.isLit(n + 3) ? 0 : scan.isLit(n + 4) ? 1 : scan.isLit(n + 5) ? 2 : -1);
    }
}

ScanCycle *CategorySelection::scanCycle()
{
    // The scan belongs to the screen's state, so the pointer is valid only as long as the screen.
    return &_state->_timer;
}

QWidget *CategorySelection::scanGroupWidget() const
{
    return _groupFrame;
}

bool CategorySelection::isGroupLit() const
{
    return _state->_timer.litGroup() != nullptr;
}

} // namespace orvanel
