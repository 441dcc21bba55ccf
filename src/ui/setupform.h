#pragma once

class QFormLayout;
class QString;
class QWidget;

namespace orvanel::setupform {

// Adds a labelled row; the label names the control for screen readers too.
void addRow(QFormLayout *form, const QString &label, QWidget *control);

} // namespace orvanel::setupform
