#pragma once

#include <QScrollArea>

namespace orvanel {

class ScanButton;
class UrlOpener;

// The first page of the about screen: what Orvanel and its content are licensed under, and a
// link to the licence of the pictures.
class LicenseTab : public QScrollArea
{
    Q_OBJECT
public:
    explicit LicenseTab(UrlOpener &urlOpener, QWidget *parent = nullptr);

    // The address the link shows and opens.
    static const QString licenseAddress;

    [[nodiscard]] ScanButton *link() const { return _link; }

private:
    ScanButton *_link = nullptr;
};

} // namespace orvanel
