/*
 * Stacks a title bar over an empty body that takes the remaining height and ignores taps, with no
 * margins or gaps, so that the two fill the whole screen.
 */
#include "placeholderscreen.h"

#include "bodyarea.h"
#include "titlebar.h"

#include <QVBoxLayout>

namespace orvanel {

PlaceholderScreen::PlaceholderScreen(const AppContext &app, Navigator &navigator, const QString &title)
    : Screen(app, navigator)
{
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleBar(title));
    auto *body = new BodyArea;
    body->setTapEnabled(false);
    layout->addWidget(body, 1);
}

} // namespace orvanel
