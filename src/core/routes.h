#pragma once

#include <QString>

namespace orvanel::routes {

// The named routes of the navigation stack. Every push site and the route table use these.
inline const QString homeScreen = QStringLiteral("home_screen");
inline const QString xylophonePage = QStringLiteral("xylophone_page");
inline const QString settingsScreen = QStringLiteral("settings_screen");
inline const QString languagePage = QStringLiteral("language_page");
inline const QString aboutUs = QStringLiteral("about_us");

} // namespace orvanel::routes
