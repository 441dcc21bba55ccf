#pragma once

#include "screen.h"

namespace orvanel {

// A plain screen with a title and a back control, for routes whose screen is not built yet.
class PlaceholderScreen final : public Screen
{
    Q_OBJECT
public:
    PlaceholderScreen(const AppContext &app, Navigator &navigator, const QString &title);
};

} // namespace orvanel
