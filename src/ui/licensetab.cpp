/*
 * Builds the licence page once as a scrolling column: a title, the fixed statement paragraphs, and
 * a button styled as a link. Clicking the link hands its address to the opener passed in, which is
 * kept by reference and must outlive the page.
 */
#include "licensetab.h"

#include "argb.h"
#include "colors.h"
#include "scanbutton.h"
#include "urlopener.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanel {

// The pictures are the only part whose licence asks for a link to it wherever they are credited;
// the MIT notice of the code travels with the program itself.
const QString LicenseTab::licenseAddress = QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/");

namespace {

// Wrapping lets a paragraph grow in height when the page is narrow. The label is parentless until
// it is added to the column, whose widget then owns it.
QLabel *paragraph(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = label->font();
    f.setPointSize(12);
    label->setFont(f);
    return label;
}

} // namespace

LicenseTab::LicenseTab(UrlOpener &urlOpener, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("licenseTab"));
    // The content follows the width of the viewport, so the paragraphs wrap to it instead of
    // keeping a width of their own.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto *title = paragraph(QStringLiteral("Orvanel"));
    title->setObjectName(QStringLiteral("appTitle"));
    // Starts from the paragraph's 12 point font and changes only size and weight.
    QFont bold = title->font();
    bold.setPointSize(20);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    const QStringList statement{
        QStringLiteral("Orvanel is free and open-source software. Its program code is released under "
                       "the MIT License."),
        QStringLiteral("The pictures are from OpenMoji, converted to PNG for Orvanel, and are licensed "
                       "under CC BY-SA 4.0:"),
        QStringLiteral("All emojis designed by OpenMoji \u2013 the open-source emoji and icon project. "
                       "License: CC BY-SA 4.0"),
        QStringLiteral("Many of the English and Tamil words are from the Unicode CLDR emoji "
                       "annotations, Copyright \u00A9 Unicode, Inc., used under the Unicode License v3."),
        QStringLiteral("The note sounds and the background picture were made for Orvanel with SoX and "
                       "ImageMagick."),
    };
    // Shown in list order, so the order of the strings is the order on the page.
    for (const QString &text : statement)
        column->addWidget(paragraph(text));

    _link = new ScanButton(licenseAddress);
    _link->setObjectName(QStringLiteral("licenseLink"));
    _link->setBackground(Qt::transparent);
    _link->setTextColor(argb(colors::blue));
    _link->setVerticalPadding(6);
    // Fixed in both directions, so the clickable area does not stretch beyond the link.
    _link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _link->setCursor(Qt::PointingHandCursor);
    // This font is also what the width is measured with, so size and underline are set before
    // measuring. An address 300 pixels wide gives a button of 304.
    QFont linkFont = _link->font();
    linkFont.setPointSize(12);
    linkFont.setUnderline(true);
    _link->setFont(linkFont);
    // Text flush with the paragraphs above it.
    _link->setFixedWidth(QFontMetrics(linkFont).horizontalAdvance(licenseAddress) + 4);
    // Fire and forget: whether a browser opened is not the screen's business.
    connect(_link, &QAbstractButton::clicked, this, [&urlOpener] { urlOpener.openUrl(licenseAddress); });
    column->addWidget(_link, 0, Qt::AlignLeft);
    column->addStretch(1);

    // The scroll area takes ownership of the content, and with it the labels and the link.
    setWidget(content);
}

} // namespace orvanel
