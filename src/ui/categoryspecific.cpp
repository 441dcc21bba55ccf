#include "categoryspecific.h"

#include "alertdialog.h"
#include "argb.h"
#include "assetbundle.h"
#include "boardscan.h"
#include "bodyarea.h"
#include "catalogue.h"
#include "colors.h"
#include "console.h"
#include "frequentwords.h"
#include "groupframe.h"
#include "messagebar.h"
#include "messagemodel.h"
#include "navigationrow.h"
#include "navigator.h"
#include "preferences.h"
#include "scanbutton.h"
#include "scancycle.h"
#include "setup.h"
#include "speaktext.h"
#include "symbolcard.h"
#include "texttospeech.h"
#include "titlebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace orvanel {

using namespace std::chrono_literals;

namespace {

constexpr int gridSpacing = 8;
constexpr double cellAspect = 2.2; // width / height
constexpr int largestPage = 100;
const QColor cardColor(Qt::white);
const QColor bodyColor(0xFA, 0xFA, 0xFA);

// The board's page size: a preference outside what a page can hold gives 0, which the board
// shows as a drawing failure while its three controls stay scanned and working.
int pageSizeFrom(int preference)
{
    return preference >= 1 && preference <= largestPage ? preference : 0;
}

int columnsFor(qint64 perPage)
{
    if (perPage == 4)
        return 2;
    if (perPage == 9)
        return 3;
    return 4;
}

// The grid of the page: a fixed number of columns, 8 pixels apart, each cell 2.2 times as wide as
// it is high, filled row by row from the top left. It never scrolls; rows that do not fit are cut
// off at the bottom. Presses between the cards pass on to the body.
class IconGrid final : public QWidget
{
public:
    explicit IconGrid(int columns) : _columns(columns)
    {
        setObjectName(QStringLiteral("iconGrid"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void addCard(QWidget *card)
    {
        card->setParent(this);
        _cards.append(card);
        _place();
    }

    [[nodiscard]] int columns() const { return _columns; }
    // With the message bar above it the grid has less height: its rows are made lower so that
    // every card, words included, stays in view.
    void setFitRows(int rows)
    {
        _fitRows = rows;
        _place();
    }
    [[nodiscard]] QSize cellSize() const
    {
        const int width = std::max(0, (this->width() - (_columns - 1) * gridSpacing) / _columns);
        int height = static_cast<int>(width / cellAspect);
        if (_fitRows > 0)
            height =
                std::min(height, std::max(0, (this->height() - (_fitRows - 1) * gridSpacing) / _fitRows));
        return {width, height};
    }

protected:
    void resizeEvent(QResizeEvent *) override { _place(); }

private:
    void _place()
    {
        const QSize cell = cellSize();
        for (int i = 0; i < _cards.size(); ++i) {
            const int row = i / _columns;
            const int column = i % _columns;
            _cards[i]->setGeometry(column * (cell.width() + gridSpacing), row * (cell.height() + gridSpacing),
                                   cell.width(), cell.height());
        }
    }

    int _columns;
    int _fitRows = 0;
    QList<QWidget *> _cards;
};

} // namespace

class CategorySpecificState
{
public:
    // With the message bar, its three controls are positions n + 3 to n + 5.
    CategorySpecificState(CategorySpecific &screen, const AppContext &app, Clock &clock, bool bar)
        : _iconsPerPage(pageSizeFrom(app.preferences.iconsPerPage)), _tts(app.speech.create()),
          _timer(
              clock,
              {static_cast<int>(_iconsPerPage) + (bar ? 6 : 3), ScanRule::Board, {}, &app.setup.timing},
              [&screen] {
                  screen._redraw();
                  emit screen.scanTicked();
              },
              [this] { _selectedIconIndex = -1; })
    {
    }

    QList<SymbolEntry> _categoryIcons;
    const qint64 _iconsPerPage;
    qint64 _currentPage = 0;
    // Shared with the requests under way: a request outlives its board.
    const std::shared_ptr<TextToSpeech> _tts;
    qint64 _selectedIconIndex = -1;
    ScanCycle _timer; // holds `highlighted`
};

CategorySpecific::CategorySpecific(const AppContext &app, Navigator &navigator, QString categoryName,
                                   std::optional<QList<SymbolEntry>> symbols)
    : Screen(app, navigator), _categoryName(std::move(categoryName))
{
    setObjectName(QStringLiteral("CategorySpecific"));
    // Also when the board is opened directly: its first symbol must not wait for the engine.
    app.speech.prepareToSpeak();
    const bool bar = app.setup.messageBar.enabled && navigator.message();
    _state = std::make_unique<CategorySpecificState>(*this, app, clock(), bar);

    _pages = new QStackedLayout(this);

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("content"));
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(createTitleBar(_categoryName));

    auto *body = new BodyArea;
    body->setBackgroundColor(bodyColor);
    connect(body, &BodyArea::tapped, this, &CategorySpecific::tapAnywhere);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(8, 8, 8, 8);
    bodyColumn->setSpacing(8);

    if (bar) {
        _messageBar = new MessageBar(*navigator.message(), pictures());
        bodyColumn->addWidget(_messageBar);
    }

    const qint64 n = _state->_iconsPerPage;
    auto *grid = new IconGrid(columnsFor(n));
    for (int position = 0; position < n; ++position) {
        auto *card = new SymbolCard(pictures());
        card->setObjectName(QStringLiteral("symbolCard%1").arg(position));
        card->hide();
        connect(card, &QAbstractButton::clicked, this, [this, position] { _handleIconTap(position); });
        connect(card, &SymbolCard::pictureClicked, this, [this, position] { _speakPicture(position); });
        grid->addCard(card);
        _cards.append(card);
    }
    if (_messageBar)
        grid->setFitRows(static_cast<int>((n + grid->columns() - 1) / grid->columns()));
    _grid = grid;
    bodyColumn->addWidget(grid, 1);

    _navigation = new NavigationRow;
    connect(_navigation, &NavigationRow::previousPage, this, &CategorySpecific::_previousPage);
    connect(_navigation, &NavigationRow::nextPage, this, &CategorySpecific::_nextPage);
    connect(_navigation, &NavigationRow::home, this, &CategorySpecific::_goToHomePage);
    bodyColumn->addWidget(_navigation);
    _groupFrame = new GroupFrame(body);
    column->addWidget(body, 1);
    _pages->addWidget(_content);

    // What a failed drawing shows instead of the whole screen; taps still reach the scan.
    _failedView = new BodyArea;
    _failedView->setObjectName(QStringLiteral("failedView"));
    _failedView->setBackgroundColor(Qt::white);
    connect(_failedView, &BodyArea::tapped, this, &CategorySpecific::tapAnywhere);
    auto *failedLayout = new QVBoxLayout(_failedView);
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("busyIndicator"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    failedLayout->addWidget(busy, 0, Qt::AlignCenter);
    _pages->addWidget(_failedView);

    setTapScope(TapScope::Body);
    _applyWindowMetrics();
    if (symbols)
        _state->_categoryIcons = std::move(*symbols);
    _redraw();
    // The rows are handed to the scan once the symbols are there (at once when the board is handed
    // them); the bar is a group from the start.
    if (_messageBar || symbols)
        _declareScanGroups();
    if (!symbols)
        _loadCategoryIcons();
    _startHighlighting();
}

CategorySpecific::~CategorySpecific() = default;

const QList<bool> &CategorySpecific::highlighted() const
{
    return _state->_timer.highlighted();
}

qint64 CategorySpecific::currentPage() const
{
    return _state->_currentPage;
}

qint64 CategorySpecific::selectedIconIndex() const
{
    return _state->_selectedIconIndex;
}

qint64 CategorySpecific::symbolCount() const
{
    return _state->_categoryIcons.size();
}

qint64 CategorySpecific::iconsPerPage() const
{
    return _state->_iconsPerPage;
}

QList<QWidget *> CategorySpecific::scanWidgets() const
{
    QList<QWidget *> widgets(_cards.begin(), _cards.end());
    widgets << _navigation->forwardArrow() << _navigation->backArrow() << _navigation->homeButton();
    if (_messageBar) {
        for (QWidget *control : _messageBar->controls())
            widgets.append(control);
    }
    return widgets;
}

void CategorySpecific::_loadCategoryIcons()
{
    using Symbols = std::optional<QList<SymbolEntry>>; // nothing: no category of that name
    app().assets.readText(
        catalogue::path(app().preferences.contentLanguage), lifetime(),
        [name = _categoryName](const AssetText &read) {
            // Away from the UI thread: a large catalogue must not stall the scan.
            return catalogue::load(
                read, [&name](const QString &text) { return catalogue::findSymbols(text, name); });
        },
        [this](catalogue::Loaded<Symbols> loaded) {
            if (loaded.error) {
                app().console.writeLine(QStringLiteral("Error occurred: ") + *loaded.error);
                return;
            }
            if (!loaded.value)
                return;
            _state->_categoryIcons = std::move(*loaded.value);
            // Rows that came with the symbols are scanned from the first.
            if (_declareScanGroups() && _state->_timer.isActive())
                _state->_timer.clearAndRestart();
            _redraw();
        });
}

void CategorySpecific::_startHighlighting()
{
    _state->_timer.start();
}

void CategorySpecific::_resetHighlightingTimer()
{
    // The position that turned the page stays lit until the first tick of the new scan.
    _state->_timer.restartKeepingHighlight();
}

qint64 CategorySpecific::_lastPage() const
{
    const qint64 count = _state->_categoryIcons.size();
    const qint64 n = _state->_iconsPerPage;
    return count == 0 || n < 1 ? 0 : (count - 1) / n;
}

bool CategorySpecific::_declareScanGroups()
{
    const qint64 n = _state->_iconsPerPage;
    const qint64 cards = std::clamp<qint64>(_state->_categoryIcons.size() - _state->_currentPage * n, 0, n);
    QList<ScanGroup> groups = boardscan::layout(columnsFor(n), static_cast<int>(cards), static_cast<int>(n));
    if (_messageBar)
        MessageBar::addTo(groups, static_cast<int>(n) + 3, app().setup.messageBar.scannedFirst);
    return _state->_timer.setGroups(groups);
}

void CategorySpecific::_nextPage()
{
    _state->_currentPage = (_state->_currentPage + 1) % (_lastPage() + 1);
    _declareScanGroups();
    _redraw();
    _resetHighlightingTimer();
}

void CategorySpecific::_previousPage()
{
    _state->_currentPage = _state->_currentPage > 0 ? _state->_currentPage - 1 : _lastPage();
    _declareScanGroups();
    _redraw();
    _resetHighlightingTimer();
}

void CategorySpecific::_goToHomePage()
{
    leave();
}

void CategorySpecific::tapAnywhere()
{
    // A lit row is entered; a cell taken sends the scan back to the rows.
    const int lit = _state->_timer.takeLit();
    if (lit < 0)
        return;
    const qint64 n = _state->_iconsPerPage;
    if (_messageBar && lit >= n + 3) {
        _messageBar->take(static_cast<int>(lit - n - 3));
        return;
    }
    if (lit == n)
        _nextPage();
    else if (lit == n + 1)
        _previousPage();
    else if (lit == n + 2)
        _goToHomePage();
    else
        _handleIconTap(lit);
}

void CategorySpecific::_handleIconTap(int position)
{
    try {
        const qint64 n = _state->_iconsPerPage;
        if (n < 1)
            throw std::logic_error("the board has no symbol positions");
        const qint64 count = _state->_categoryIcons.size();
        const qint64 pages = (count + n - 1) / n;
        if (position / n < pages) {
            const qint64 index = _state->_currentPage * n + position % n;
            if (index < count) {
                _state->_selectedIconIndex = index;
                _redraw();
                // The choice stays recorded even when the words cannot be built.
                const SymbolEntry &entry = _state->_categoryIcons.at(index);
                const QString words = catalogue::words(entry);
                if (!_messageBar) {
                    _speakText(words);
                } else if (!navigator().message()->add({words, catalogue::picturePath(entry)})) {
                    // A full message still lets the person be heard, one word at a time.
                    app().console.writeLine(
                        QStringLiteral("The message is full (%1 symbols): \"%2\" is spoken alone")
                            .arg(MessageModel::maxSymbols)
                            .arg(words));
                    _speakText(words);
                }
                // Counted once the words are on their way: writing the count must not delay them.
                if (app().frequent && app().setup.frequentWords)
                    app().frequent->record(app().preferences.contentLanguage, entry);
            }
        } else if (_state->_timer.isLit(position)) {
            // An empty board: its first three positions stand for the controls.
            switch (position) {
            case 0:
                _previousPage();
                break;
            case 1:
                _nextPage();
                break;
            case 2:
                _goToHomePage();
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &e) {
        app().console.writeLine(QStringLiteral("Error handling icon tap: ") + QString::fromUtf8(e.what()));
    }
}

void CategorySpecific::_speakPicture(int position)
{
    // While a sentence is being built, the picture chooses its symbol like the rest of the card:
    // one tap speaking alone and the next going into the message would be a trap.
    if (_messageBar) {
        _handleIconTap(position);
        return;
    }
    const qint64 index = _state->_currentPage * _state->_iconsPerPage + position;
    if (index >= _state->_categoryIcons.size())
        return;
    try {
        _speakText(catalogue::words(_state->_categoryIcons.at(index)));
    } catch (const std::exception &e) {
        app().console.writeLine(QStringLiteral("Error handling icon tap: ") + QString::fromUtf8(e.what()));
    }
}

void CategorySpecific::_speakText(const QString &text)
{
    // The request is bound to the navigator, not to this board: leaving the board right after a
    // tap must not swallow the words. Only the dialog needs the board, and only while it is shown.
    const QPointer<CategorySpecific> board(this);
    speakText(SpeakText{_state->_tts,
                        app().clock,
                        app().console,
                        navigator(),
                        app().preferences.ttsLocale,
                        [board] {
                            if (board)
                                board->_showLanguageNotSupported();
                        },
                        {}},
              text);
}

void CategorySpecific::_showLanguageNotSupported()
{
    if (isDisposed())
        return;
    showLanguageNotSupported(navigator(), this, clock());
}

void CategorySpecific::_redraw()
{
    try {
        if (_state->_iconsPerPage < 1)
            throw std::invalid_argument(QStringLiteral("%1 symbols per page cannot be shown")
                                            .arg(app().preferences.iconsPerPage)
                                            .toStdString());
        _buildIconGrid();
        _buildControlRow();
        const int barFirst = static_cast<int>(_state->_iconsPerPage) + 3;
        if (!_messageBar || !_messageBar->frameIfLit(_state->_timer, barFirst, *_groupFrame, 6))
            boardscan::showLitGroup(_state->_timer, *_groupFrame, scanWidgets(), 6);
        _pages->setCurrentWidget(_content);
    } catch (const std::exception &e) {
        app().console.writeLine(QStringLiteral("Error building UI: ") + QString::fromUtf8(e.what()));
        _pages->setCurrentWidget(_failedView);
    }
}

void CategorySpecific::_buildIconGrid()
{
    for (int position = 0; position < _cards.size(); ++position)
        _buildIconCard(position);
}

void CategorySpecific::_buildIconCard(int position)
{
    SymbolCard *card = _cards[position];
    const qint64 index = _state->_currentPage * _state->_iconsPerPage + position;
    if (index >= _state->_categoryIcons.size()) {
        card->hide();
        return;
    }
    const SymbolEntry &entry = _state->_categoryIcons.at(index);
    card->setPicture(catalogue::picturePath(entry));
    try {
        card->setWords(catalogue::label(entry));
    } catch (const CatalogueError &) {
        // Drawn without words; tapping it reports the fault.
        card->setWords(QString());
    }
    const bool lit = _state->_timer.isLit(position);
    card->setBorder(lit ? argb(colors::red) : argb(colors::transparent), lit ? 2 : 0);
    card->setBackground(lit && index == _state->_selectedIconIndex ? argb(colors::lighterGreen) : cardColor);
    card->show();
}

void CategorySpecific::_buildControlRow()
{
    const qint64 n = _state->_iconsPerPage;
    const auto lit = [this](qint64 position) { return _state->_timer.isLit(static_cast<int>(position)); };
    _navigation->setPage(static_cast<int>(_state->_currentPage));
    _navigation->setLit(lit(n), lit(n + 1), lit(n + 2));
    if (_messageBar)
        _messageBar->setLit(lit(n + 3) ? 0 : lit(n + 4) ? 1 : lit(n + 5) ? 2 : -1);
}

void CategorySpecific::_applyWindowMetrics()
{
    const int width = window()->width();
    const int pictureSide = static_cast<int>(width * 0.2);
    const int wordsSize = std::clamp(static_cast<int>(width * 0.014), 12, 28);
    for (SymbolCard *card : std::as_const(_cards)) {
        card->setPictureSide(pictureSide);
        card->setWordsPixelSize(wordsSize);
    }
    _navigation->setWindowWidth(width);
    if (_messageBar)
        _messageBar->setWindowWidth(width);
}

void CategorySpecific::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    _applyWindowMetrics();
}

ScanCycle *CategorySpecific::scanCycle()
{
    return &_state->_timer;
}

QWidget *CategorySpecific::scanGroupWidget() const
{
    return _groupFrame;
}

bool CategorySpecific::isGroupLit() const
{
    return _state->_timer.litGroup() != nullptr;
}

} // namespace orvanel
