#include "quilletapp.h"

#include "aboutus.h"
#include "homescreen.h"
#include "navigator.h"
#include "picturecache.h"
#include "placeholderscreen.h"
#include "routes.h"
#include "xylophonepage.h"

#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace orvanel {

QuilletApp::QuilletApp(const AppContext &app, QWidget *parent)
    : QWidget(parent), _app(app), _pictures(std::make_unique<PictureCache>(app.assets))
{
    setObjectName(QStringLiteral("QuilletApp"));
    setWindowTitle(QString());
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(*_pictures, this);
    layout->addWidget(_navigator);

    const AppContext &ctx = _app;
    _navigator->setRoutes({
        {routes::homeScreen, [&ctx](Navigator &n) { return new HomeScreen(ctx, n); }},
        {QStringLiteral("category_selection"),
         [&ctx](Navigator &n) { return new PlaceholderScreen(ctx, n, QStringLiteral("Category Selection")); }},
        {routes::xylophonePage, [&ctx](Navigator &n) { return new XylophonePage(ctx, n); }},
        {routes::settingsScreen,
         [&ctx](Navigator &n) { return new PlaceholderScreen(ctx, n, QStringLiteral("AAC APP")); }},
        {routes::languagePage,
         [&ctx](Navigator &n) { return new PlaceholderScreen(ctx, n, QStringLiteral("Language")); }},
        {routes::aboutUs, [&ctx](Navigator &n) { return new AboutUs(ctx, n); }},
    });
    _navigator->pushNamed(routes::homeScreen);
}

QuilletApp::~QuilletApp()
{
    // Screens go before the picture cache they draw from.
    delete _navigator;
}

void QuilletApp::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

} // namespace orvanel
